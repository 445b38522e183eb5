#include "measuring/meas_worker.h"

#include <algorithm>

#include "foundation/number_text.h"
#include "foundation/value_types.h"
#include "instrument/inst_params.h"
#include "measuring/meas_grid.h"
#include "measuring/meas_run.h"
#include "measuring/name_text.h"
#include "measuring/run_files.h"
#include "measuring/set_start.h"
#include "measuring/target_measure.h"

namespace rondavo {

using namespace ui_names;

namespace {

// A readings-count cell: a whole number, anything else 0 (that kind is not wanted).
int CountCell(const std::string& text)
{
    const std::optional<int> v = StrictInt(text);
    return v ? *v : 0;
}

void RunStep(TMeasRun& run, const std::function<void(TMeasRun&)>& step)
{
    if (step) step(run);
}

// What a set stores of the instrument at its end.
struct TSetWeather {
    coor_2 tp{0.0, 0.0};  // temperature, pressure
    double prismConstantMm = 0.0;
    double ppm = 0.0;
    double atmosA = 0.0;
    double atmosB = 0.0;
};

enum class TWeatherRead { Read, Refused, Lost, SetGivenUp };

// "测回重测" or "测回取消" was asked for: the set is not going to be stored.
bool SetGivenUp(const TRunControl& rc)
{
    const std::int32_t request = rc.RunState;
    return request == RunSetAgain || request == RunSetCancel;
}

// A refused or unreadable reply is asked once more. setKept: the set is to be stored, so
// once "测回重测" or "测回取消" is asked for in a pause on the way, nothing more is asked.
TWeatherRead ReadSetWeather(TMeasRun& run, TSetWeather& weather, bool setKept)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool ok = false;
        bool givenUp = false;
        run.RequestSurely([&] {
            if (setKept && SetGivenUp(run.Control())) {
                givenUp = true;
                return;
            }
            // Taken afresh at every attempt: the driver may change while the run is held.
            TTheodoliteServer& d = *run.Driver();
            coor_2 tp{0.0, 0.0};
            ok = d.GetAtmosphere(tp);
            if (ok) weather = {tp, d.PrismConstantMm, d.Ppm, d.AtmosA, d.AtmosB};
        });
        if (givenUp) return TWeatherRead::SetGivenUp;
        if (run.LinkLost()) return TWeatherRead::Lost;
        if (ok) return TWeatherRead::Read;
    }
    return TWeatherRead::Refused;
}

}  // namespace

std::string SetWeatherFailedNotice(int setNumber)
{
    return "第" + IntText(setNumber) + "测回结束时没有读到仪器的温度和气压，测量暂停!";
}

std::string FinishedSetCancelledNotice(int setNumber)
{
    return "第" + IntText(setNumber) + "测回已取消，作为作废测回保存：数据保留在测站文件中，不参与成果计算。";
}

TmeasWorker::TmeasWorker(TMeasRun& run, unsigned serial)
    : run_(run), serial_(serial), thread_([this] { ThreadMain(); })
{
}

TmeasWorker::~TmeasWorker()
{
    Join();
}

void TmeasWorker::Join()
{
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void TmeasWorker::ThreadMain()
{
    try {
        Execute();
    } catch (const TRunStopped&) {
        // Stopped at a boundary: the window saves and resets the page.
    } catch (...) {
        // The run raises nothing of its own; whatever a step let escape ends the thread.
    }
    ended_ = true;
    TMeasRun& run = run_;
    const unsigned serial = serial_;
    run.Ui().Post([&run, serial] { run.OnWorkerEnded(serial); });
}

int TmeasWorker::Execute()
{
    TMeasRun& run = run_;
    TRunControl& rc = run.Control();
    TRondavoState& state = run.State();

    run.Status("测量准备");
    rc.RunState = RunGoOn;
    run.OnUi([&] {
        const int count = std::max(1, static_cast<int>(state.TaskList.size()));
        rc.CurrentSetIndex = std::clamp(run.Ui().Tag(CurrentSetLabel), 1, count) - 1;
    });
    // The station is named first: the backup folder, the history line and the task file
    // all carry its name.
    run.OnUi([&] { AutoStationName(run); });
    run.OnUi([&] { CreateBackup(run); });
    run.OnUi([&] { run.SaveTaskFile(); });
    run.OnUi([&] { BackupInstrumentInfo(run); });
    run.OnUi([&] { state.DataSaved = 0; });

    // An abandoned or cancelled attempt keeps its readings in the file but takes no part in
    // the checks and the station values. UI thread.
    const auto discard = [&] {
        DiscardCurrentSet(run);
        rc.OpenSetRecord = -1;
    };
    const auto markAbandoned = [&] { run.OnUi(discard); };

    const auto cancelFinished = [&] {
        markAbandoned();
        // The run goes on as after any finished set: without a word, nothing would show
        // that the set was dropped.
        run.OnUi([&] { run.Dialogs().notice("", FinishedSetCancelledNotice(rc.CurrentSetIndex + 1)); });
    };

    // The list is read afresh at every test: the limit check may append sets.
    while (run.OnUi([&] { return rc.CurrentSetIndex < static_cast<int>(state.TaskList.size()); })) {
        run.Status("获取任务");
        run.OnUi([&] { LoadCurrentSetTask(run); });

        run.Status("准备点学习");
        rc.PointsLearned = 0;
        while (rc.PointsLearned == 0) {
            if (run.Driver()->MeasureMode == 2)
                run.OnUi([&] { PreparePointLearning(run); });
            else
                rc.PointsLearned = 1;
        }

        rc.FaceLeft = 1;
        rc.CurrentTargetIndex = 1;
        run.OnUi([&] {
            if (Tgeneral1Set* set = run.CurrentSet()) set->startTime = run.Clock().now();
        });
        rc.RunState = RunGoOn;  // a request made before the first target is dropped

        MeasureFace(true);
        rc.CurrentTargetIndex -= 1;

        if (rc.RunState == RunSetCancel) {
            markAbandoned();
            rc.CurrentSetIndex += 1;
            rc.RunState = RunGoOn;
            continue;
        }
        if (rc.ClosureOn) CheckClosure("归零检查");
        if (rc.RunState == RunSetAgain) {
            markAbandoned();
            rc.RunState = RunGoOn;
            continue;
        }
        if (rc.RunState == RunSetCancel) {
            markAbandoned();
            rc.CurrentSetIndex += 1;
            rc.RunState = RunGoOn;
            continue;
        }

        rc.FaceLeft = 0;
        MeasureFace(false);
        // A set request pressed from here on ends the wait after the set at once.
        const unsigned asked = run.UserRequests();

        const std::int32_t afterRight = rc.RunState;
        const bool abandoned = afterRight == RunSetAgain || afterRight == RunSetCancel;
        const bool readsWeather = run.Driver()->MeasureMode > 0;
        run.OnUi([&] {
            if (Tgeneral1Set* set = run.CurrentSet()) {
                set->endTime = run.Clock().now();
                if (abandoned) set->status = StatusDiscarded;
            }
            // A set that still waits for its weather is not finished.
            if (abandoned || !readsWeather) rc.OpenSetRecord = -1;
        });
        if (readsWeather) run.AgainOnNewDriver([&] { SetEnd(abandoned); });

        run.Status("测回备份");
        run.OnUi([&] {
            // Asked for in a pause at the set's end or before its backup: that attempt takes
            // no part either. Tested here, as no pause comes between this and the backup.
            if (SetGivenUp(rc)) discard();
            BackupSet(run);
            if (run.Ui().Checked("CheckBox1")) run.Clock().beep();
        });

        if (rc.RunState == RunSetCancel) {
            rc.CurrentSetIndex += 1;
            rc.RunState = RunGoOn;
            continue;
        }
        if (rc.RunState == RunSetAgain) {
            // Abandoned during face right: measured again; the half set is not judged.
            rc.RunState = RunGoOn;
            continue;
        }

        if (rc.ClosureOn) CheckClosure("归零差检查");
        if (run.OnUi([&] { return state.MeasLimits.twoCInSetOn == 1; })) {
            run.OnUi([&] { RunStep(run, run.Steps().Check2C); });
            run.Status("2C检查");
        }

        run.WaitSeconds(run.OnUi([&] { return TakeRunBox(run, TRunBoxId::SetWait); }), asked,
                        [&] { return SetGivenUp(rc); });

        // Asked for in a pause during the checks or the wait: the set just measured. A cancel
        // of the last set here skips the limit check, as one during the set does.
        if (rc.RunState == RunSetAgain) {
            markAbandoned();
            rc.RunState = RunGoOn;
            continue;
        }
        if (rc.RunState == RunSetCancel) {
            cancelFinished();
            rc.CurrentSetIndex += 1;
            rc.RunState = RunGoOn;
            continue;
        }

        const bool lastSet = run.OnUi([&] {
            return rc.CurrentSetIndex == static_cast<int>(state.TaskList.size()) - 1;
        });
        if (lastSet) {
            run.Status("限差检查");
            const bool appended = run.OnUi([&] {
                rc.SetCountBeforeCheck = static_cast<int>(state.TaskList.size());
                run.Ui().SetTag("Button15", 3);  // a station check started by the run
                RunStep(run, run.Steps().RunLimitCheck);
                return static_cast<int>(state.TaskList.size()) > rc.SetCountBeforeCheck;
            });
            if (appended) run.OnUi([&] { RunStep(run, run.Steps().ConfirmSupplementarySets); });
        }

        run.Status("进入下测回");
        // Asked for during the check or the pause.
        if (rc.RunState != RunSetAgain) {
            if (rc.RunState == RunSetCancel) {
                cancelFinished();
                rc.RunState = RunGoOn;
            }
            rc.CurrentSetIndex += 1;
        } else {
            markAbandoned();
            rc.RunState = RunGoOn;
        }
        run.OnUi([&] { run.Ui().SetRowCount(MeasGrid, 1); });
    }

    run.Status("保存数据");
    const bool saved = run.OnUi([&] { return run.SaveStationData(); });
    // The library takes this run's results only once they are in a station file.
    if (saved) run.OnUi([&] { RunStep(run, run.Steps().UpdateCoordinateLibrary); });
    run.OnUi([&] { run.SaveTaskFile(); });

    run.Status("测量收尾");
    run.OnUi([&] { FinishRun(run); });
    return 0;
}

void TmeasWorker::MeasureFace(bool faceLeft)
{
    TMeasRun& run = run_;
    TRunControl& rc = run.Control();
    for (;;) {
        const int i = rc.CurrentTargetIndex;
        if (faceLeft ? i > rc.TargetCount : i < 1) break;
        if (rc.RunState == RunSetAgain || rc.RunState == RunSetCancel) break;

        run.Status(faceLeft ? "正镜测量" : "倒镜测量");
        const bool manualPrism = run.OnUi([&] {
            IRunUi& ui = run.Ui();
            const int left = FaceLeftRow(i);
            rc.DirReadingCount = CountCell(ui.Cell(MeasGrid, 5, left));
            rc.ZenReadingCount = CountCell(ui.Cell(MeasGrid, 6, left));
            rc.DistReadingCount = CountCell(ui.Cell(MeasGrid, 7, left));
            const int row = faceLeft ? left : FaceRightRow(i);
            ui.SelectRow(MeasGrid, row);
            ui.SetCell(MeasGrid, 1, row, faceLeft ? "正" : "倒");
            return ui.Cell(MeasGrid, 8, left) == ManualPrismId;
        });
        const bool handAiming = run.Driver()->MeasureMode < 2 || manualPrism;

        run.OnUi([&] { ShowTargetProgress(run); });
        const unsigned asked = run.UserRequests();
        run.AgainOnNewDriver([&] { MeasureTarget(run, handAiming); });

        run.WaitSeconds(run.OnUi([&] { return TakeRunBox(run, TRunBoxId::TargetWait); }), asked,
                        [&] { return rc.RunState != RunGoOn; });

        const std::int32_t request = rc.RunState;
        if (request == RunSetAgain || request == RunSetCancel) break;
        if (request == RunTargetAgain) {
            rc.RunState = RunGoOn;
            continue;
        }
        rc.CurrentTargetIndex += faceLeft ? 1 : -1;
    }
}

void TmeasWorker::CheckClosure(const char* status)
{
    TMeasRun& run = run_;
    TRunControl& rc = run.Control();
    run.Status(status);
    run.OnUi([&] {
        rc.ClosureAccepted = 1;
        RunStep(run, run.Steps().CheckClosure);
    });
    if (rc.ClosureAccepted == 0) rc.RunState = RunSetAgain;
}

void TmeasWorker::SetEnd(bool abandoned)
{
    TMeasRun& run = run_;
    // A driver connected during one of its pauses reads the weather from the start.
    const TDriverHold hold(run);
    TSetWeather weather;
    const auto store = [&] {
        run.OnUi([&] {
            if (Tgeneral1Set* set = run.CurrentSet()) {
                set->temperature = static_cast<float>(weather.tp.x);
                set->pressure = static_cast<float>(weather.tp.y);
                set->prismConstant = static_cast<float>(weather.prismConstantMm);
                set->ppm = static_cast<float>(weather.ppm);
                set->atmosA = static_cast<float>(weather.atmosA);
                set->atmosB = static_cast<float>(weather.atmosB);
            }
            if (!abandoned) run.Control().OpenSetRecord = -1;
        });
    };
    if (abandoned) {
        // Kept with its readings, out of the results: the weather the instrument gives is
        // noted, and a refusal holds nothing up. A line found lost pauses as anywhere.
        const TWeatherRead read = ReadSetWeather(run, weather, false);
        if (read == TWeatherRead::Read)
            store();
        else if (read == TWeatherRead::Lost)
            run.PauseForLostLink();
        return;
    }
    for (;;) {
        const TWeatherRead read = ReadSetWeather(run, weather, true);
        if (read == TWeatherRead::Read) break;
        // Asked for during the pause below: the run loop drops the set or measures it again.
        if (read == TWeatherRead::SetGivenUp) return;
        // The set waits for its weather: one the instrument did not give would re-correct
        // every distance of the set.
        if (read == TWeatherRead::Lost)
            run.PauseForLostLink();
        else
            run.PauseWithNotice(SetWeatherFailedNotice(run.Control().CurrentSetIndex + 1));
    }
    store();
}

}  // namespace rondavo
