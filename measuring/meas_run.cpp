#include "measuring/meas_run.h"

#include <algorithm>
#include <cmath>

#include "foundation/number_text.h"
#include "measuring/instrument_controls.h"
#include "measuring/meas_worker.h"
#include "measuring/name_text.h"
#include "measuring/run_files.h"
#include "measuring/station_records.h"
#include "measuring/station_save.h"
#include "measuring/task_file.h"
#include "measuring/typed_values.h"

namespace rondavo {

using namespace ui_names;

std::string UnfinishedSetNotice(int setNumber)
{
    return "第" + IntText(setNumber) + "测回没有测完，已作为作废测回保存：数据保留在测站文件中，不参与成果计算。";
}

std::string TakeRunBox(TMeasRun& run, TRunBoxId id)
{
    return run.Boxes.Take(id, run.Ui(), run.Dialogs());
}

// ---- gate ----------------------------------------------------------------------------

void TRunGate::Hold()
{
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = true;
}

void TRunGate::Release()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        held_ = false;
    }
    changed_.notify_all();
}

void TRunGate::Stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
}

void TRunGate::Unwind()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        unwind_ = true;
    }
    changed_.notify_all();
}

void TRunGate::Reset()
{
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = false;
    stop_ = false;
    parked_ = false;
    unwind_ = false;
}

bool TRunGate::Held() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return held_;
}

bool TRunGate::Stopping() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return stop_;
}

bool TRunGate::Parked() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return parked_;
}

void TRunGate::Pass()
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (stop_) throw TRunStopped{};
    if (!held_) return;
    parked_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return !held_ || stop_ || unwind_; });
    parked_ = false;
    if (stop_) throw TRunStopped{};
    if (unwind_) {
        unwind_ = false;
        throw TDriverReplaced{};
    }
}

// ---- the run ---------------------------------------------------------------------------

TMeasRun::TMeasRun(const TMeasRunServices& services, TRunSteps steps)
    : services_(services), steps_(std::move(steps))
{
}

TMeasRun::~TMeasRun()
{
    CloseRun();
    // A thread that ended by itself may still have its last notice queued.
    Ui().CloseSync();
}

TTheodoliteServer* TMeasRun::Driver() const
{
    return driver_ ? driver_ : services_.instrument->CurrentDriver.get();
}

Tgeneral1Set* TMeasRun::CurrentSet()
{
    TstnSurveydata& sets = State().SetRecords;
    return sets.empty() ? nullptr : &sets.back();
}

TgeneralSurvey* TMeasRun::TargetRecord(int index)
{
    Tgeneral1Set* set = CurrentSet();
    if (!set || index < 1 || static_cast<std::size_t>(index) > set->targets.size()) return nullptr;
    return &set->targets[static_cast<std::size_t>(index) - 1];
}

bool TMeasRun::Paused() const
{
    return worker_ && services_.ui->Text(StartButton) == run_text::Continue;
}

bool TMeasRun::ThreadParked() const
{
    return worker_ && gate_.Parked();
}

bool TMeasRun::JoinWorkerIfEnded()
{
    if (worker_ && worker_->Ended()) JoinWorker();
    return !worker_;
}

bool TMeasRun::LetDriverChange()
{
    if (!Paused()) return false;
    // As at "结束": a wait for the instrument ends at once, and the thread finishes its
    // step and waits at the gate. Serving it may run the end of a thread that ended
    // meanwhile, which frees the worker.
    EndDriverWaits(TTheodoliteServer::TUserAbort::All);
    Ui().ServeUntil([this] { return !worker_ || worker_->Ended() || gate_.Parked(); });
    // No run is left to keep the driver (and the ended one is joined before it may go).
    if (JoinWorkerIfEnded()) return true;
    if (driverHolds_ > 0) {
        // Its frames hold the driver by pointer: they go before the driver may.
        gate_.Unwind();
        Ui().ServeUntil(
            [this] { return !worker_ || worker_->Ended() || (gate_.Parked() && driverHolds_ == 0); });
        if (JoinWorkerIfEnded()) return true;
    }
    if (driver_) {
        driver_->ClearUserAbort();
        driver_->HoldDeclinedWaits(false);
    }
    driver_ = nullptr;
    driverLetGo_ = true;
    return true;
}

// ---- handlers

void TMeasRun::btnSVYClick()
{
    const std::string caption = Ui().Text(StartButton);
    if (caption == run_text::Pause) {
        PauseRun();
    } else if (caption == run_text::Continue) {
        if (!ContinueRefused()) ContinueRun();
    } else {
        StartRun();
    }
}

void TMeasRun::btnTargetAgainClick()
{
    AskAndContinue(RunTargetAgain);
}

void TMeasRun::btnSetAgainClick()
{
    AskAndContinue(RunSetAgain);
}

void TMeasRun::BtnSetCancelClick()
{
    AskAndContinue(RunSetCancel);
}

void TMeasRun::AskAndContinue(std::int32_t request)
{
    // Refused before the run state changes: nothing is left half done.
    if (!Paused() || ContinueRefused()) return;
    Control().RunState = request;
    // Counted after the request is there: a wait that sees the count sees the request.
    ++userRequests_;
    btnSVYClick();
}

void TMeasRun::btnStopSVYClick()
{
    if (!Paused()) return;
    Ui().SetText(StatusButton, run_text::Closing);
    // A wait for the instrument ends at once; then nothing is saved while the thread may
    // still be storing readings: it finishes its step and waits at the gate first.
    EndDriverWaits(TTheodoliteServer::TUserAbort::All);
    // A thread that ends meanwhile (and is joined while served) leaves its data to be saved
    // all the same.
    Ui().ServeUntil([this] { return !worker_ || worker_->Ended() || gate_.Parked(); });
    const int setNumber = Control().CurrentSetIndex + 1;
    const bool discarded = DiscardUnfinishedSet();
    SaveStationData();
    SaveTaskFile();
    if (discarded) Dialogs().notice("", UnfinishedSetNotice(setNumber));
    FinishRun(*this);
    gate_.Stop();
    JoinWorker();
}

void TMeasRun::sgrd_crntsetclick()
{
    if (Paused()) Ui().SetText(StatusButton, run_text::PausedClicked);
}

void TMeasRun::PauseRun()
{
    if (!worker_ || Ui().Text(StartButton) != run_text::Pause) return;
    gate_.Hold();
    // A reply that is already overdue is not waited for; a turn within its time finishes.
    EndDriverWaits(TTheodoliteServer::TUserAbort::Overdue);
    // What the user does with the instrument in the pause is no part of the run.
    if (driver_) driver_->HoldDeclinedWaits(false);
    Ui().SetText(StartButton, run_text::Continue);
    Ui().SetText(StatusButton, run_text::Paused);
    Ui().SetVisible(ControlPanel, true);
}

bool TMeasRun::ContinueRefused()
{
    return RunValuesRefused(*this) || DriverRefusesContinue();
}

bool TMeasRun::DriverRefusesContinue()
{
    if (!worker_ || !driverLetGo_) return false;
    const TTheodoliteServer* d = Instrument().CurrentDriver.get();
    // As at the start: only typed input goes on without an instrument.
    if (!d || (runMode_ != 0 && !d->Connected)) {
        Dialogs().notice("", "仪器未连接，不能继续测量!");
        return true;
    }
    return false;
}

void TMeasRun::TakeCurrentDriver()
{
    TTheodoliteServer* d = Instrument().CurrentDriver.get();
    // A new driver comes with the settings' mode; the run goes on in its own, and target
    // recognition follows it.
    std::string error;
    if (d->Connected) {
        // Refused: said now; the target's own aiming then pauses the run with its notice.
        if (!ApplyMeasureMode(*d, runMode_, error)) Dialogs().notice("", error);
    } else
        d->MeasureMode = runMode_;
    driver_ = d;
    driverLetGo_ = false;
}

void TMeasRun::ContinueRun()
{
    if (!worker_) {
        // A caption left over from a run that is gone.
        Ui().SetText(StartButton, run_text::Start);
        Ui().SetVisible(ControlPanel, false);
        return;
    }
    // While the page still reads "继续": the requests show their wait like any other.
    if (driverLetGo_) TakeCurrentDriver();
    Ui().SetText(StartButton, run_text::Pause);
    Ui().SetVisible(ControlPanel, false);
    Ui().SetText(StatusButton, run_text::Running);
    if (driver_) {
        driver_->ClearUserAbort();
        driver_->HoldDeclinedWaits(true);
    }
    gate_.Release();
}

void TMeasRun::CloseRun()
{
    if (!worker_) return;
    Ui().CloseSync();
    EndDriverWaits(TTheodoliteServer::TUserAbort::All);
    gate_.Stop();
    Ui().ServeUntil([this] { return !worker_ || worker_->Ended(); });
    JoinWorker();
    // The window saves the records next: the set begun must not count as measured.
    DiscardUnfinishedSet();
}

bool TMeasRun::DiscardUnfinishedSet()
{
    int& open = Control().OpenSetRecord;
    TstnSurveydata& sets = State().SetRecords;
    const bool found = open >= 0 && open < static_cast<int>(sets.size());
    // Its readings stay in the file; the reduction and the checks leave it out.
    if (found) sets[static_cast<std::size_t>(open)].status = StatusDiscarded;
    open = -1;
    return found;
}

void TMeasRun::OfferEmptyStation()
{
    TRondavoState& s = State();
    if (s.SetRecords.empty()) return;
    // The name the run is going to use, so that the backups carry it.
    AutoStationName(*this);
    if (!RecordsOfOtherStation(s, s.StationName)) return;
    const std::string text = NewStationQuestion(Trim(s.SetRecordsStation), s.StationName, s.SetRecords.size());
    if (Dialogs().ask("", text, DlgType::Confirmation, DlgYesNo) != DlgYes) return;
    StartStationEmpty(s, s.StationName);
}

bool TMeasRun::DriverRefusesStart()
{
    const TTheodoliteServer* d = Instrument().CurrentDriver.get();
    // The offline driver has no instrument behind it: only typed input can use it.
    if (!d || (d->MeasureMode != 0 && !d->Connected)) {
        Dialogs().notice("", "仪器未连接，不能开始测量!");
        return true;
    }
    return false;
}

void TMeasRun::StartRun()
{
    if (worker_) {
        // The page reads "开始" again just before the thread returns: join it first; a
        // thread still running is never joined by a second one.
        if (!worker_->Ended()) return;
        JoinWorker();
    }
    TRondavoState& s = State();
    if (s.TaskList.empty()) return;
    if (RunValuesRefused(*this) || StationNameRefused(*this)) return;
    const int count = static_cast<int>(s.TaskList.size());
    const int number = std::clamp(Ui().Tag(CurrentSetLabel), 1, count);
    if (DriverRefusesStart()) return;
    // Refused before anything is asked of the user or the instrument.
    const TLimitsFromEditsResult limits = LimitsFromEdits(Ui().LimitEdits());
    if (!limits.limits) {
        Dialogs().notice("", limits.error);
        return;
    }
    if (number != 1) {
        const std::string text =
            "从第" + IntText(number) + "测回开始吗?\r\n如果不是请在测回任务中调整到第1测回";
        if (Dialogs().ask("", text, DlgType::Warning, DlgYesNo) != DlgYes) return;
    }
    TTheodoliteServer* d = Instrument().CurrentDriver.get();
    if (d->MeasureMode == 2 && !d->GetAtrEnabled()) {
        Dialogs().notice("", "自动照准开关没有打开，请先打开!");
        return;
    }
    OfferEmptyStation();
    s.MeasLimits = *limits.limits;
    s.Run.RunState = RunGoOn;
    s.Run.OpenSetRecord = -1;
    s.Run.TwoCFailures = 0;
    Ui().SetText(StartButton, run_text::Pause);
    Ui().SetText(StatusButton, run_text::Running);
    gate_.Reset();
    d->ClearUserAbort();
    // One No to waiting ends every wait for that silence: the run pauses for a lost line
    // instead of asking again at each request of the step.
    d->HoldDeclinedWaits(true);
    driver_ = d;
    runMode_ = d->MeasureMode;
    driverLetGo_ = false;
    Work = TTargetWork{};
    Boxes = TRunBoxes(Ui());
    LearnedNames = TLearnedNames{};
    worker_ = std::make_unique<TmeasWorker>(*this, ++serial_);
    s.Run.MeasWorker = worker_.get();
}

void TMeasRun::JoinWorker()
{
    if (!worker_) return;
    worker_->Join();
    worker_.reset();
    if (driver_) {
        driver_->ClearUserAbort();
        driver_->HoldDeclinedWaits(false);
    }
    Control().MeasWorker = nullptr;
    driver_ = nullptr;
    driverLetGo_ = false;
}

void TMeasRun::OnWorkerEnded(unsigned serial)
{
    if (worker_ && worker_->Serial() == serial && worker_->Ended()) JoinWorker();
}

// ---- steps

TstnHeader TMeasRun::StationHeader()
{
    TStationPageTexts page;
    page.observer = Ui().Text("Edit9");
    page.recorder = Ui().Text("Edit10");
    page.weather = Ui().Text("ComboBox8");
    page.stationEdit = Ui().Text(StationBox);
    return BuildStationHeader(Instrument().CurrentDriver.get(), page);
}

bool TMeasRun::SaveStationData()
{
    const TstnHeader header = StationHeader();
    bool changedProject = false;
    const std::string path =
        StationFilePath(State(), 0, {}, Ui().Text(StationBox), Clock().now(), &changedProject);
    if (changedProject) Ui().ShowProjectDir(State().ProjectDir);
    if (WriteStationFile(State(), path, header)) return true;
    // The data stay in memory and in the backups; closing the window tries again.
    Dialogs().notice("", "保存测站数据失败！\r" + path);
    return false;
}

void TMeasRun::SaveTaskFile()
{
    std::string failed;
    rondavo::SaveTaskFile(State(), Dialogs(), &failed);
    if (!failed.empty()) Dialogs().notice("", "保存任务文件失败！\r" + failed);
}

// ---- measuring thread

void TMeasRun::Boundary()
{
    gate_.Pass();
}

void TMeasRun::Status(const std::string& caption)
{
    OnUi([&] { Ui().SetText(StatusButton, caption); });
}

void TMeasRun::WaitSeconds(const std::string& text, unsigned askedBefore, const std::function<bool()>& actedOn)
{
    const double ms = std::nearbyint(StrToFloatSafe(text) * 1000.0);
    if (!(ms > 0.0)) return;
    Boundary();
    IClock& clock = Clock();
    // A request dropped meanwhile (a target's start drops one made before it) ends nothing.
    const auto asked = [&] { return userRequests_.load() != askedBefore && actedOn(); };
    // Short sleeps with a boundary after each: a pause (and with it a stop or a driver
    // change) takes the thread to the gate at once, and closing the window need not wait
    // for a long wait to pass. Only the time slept counts: once the run goes on it sleeps
    // what was left, so the instrument still gets the whole time typed, and no more.
    for (double left = ms; left > 0.0 && !asked();) {
        const double before = clock.monotonicMs();
        clock.sleepMs(left >= 50.0 ? 50 : std::max(1, static_cast<int>(std::ceil(left))));
        left -= clock.monotonicMs() - before;
        Boundary();
    }
}

bool TMeasRun::LinkLost()
{
    TTheodoliteServer* d = driver_;
    if (!d || d->MeasureMode == 0) return false;
    return d->AbortWait || d->WaitDeclined() || LineGone();
}

bool TMeasRun::LineGone()
{
    TTheodoliteServer* d = driver_;
    if (!d || d->MeasureMode == 0) return false;
    if (!d->PortIsOpen()) return true;
    return d->WaitForInput(0) == SerialPort::WaitResult::HungUp;
}

void TMeasRun::PauseForLostLink()
{
    PauseWithNoticeAfter("仪器没有应答，测量暂停!", [this] {
        // No label or window may go on showing a connection to an instrument that is silent.
        if (driver_) driver_->Answered = false;
        if (steps_.ShowLostConnection) steps_.ShowLostConnection(*this);
    });
}

void TMeasRun::PauseWithNotice(const std::string& text)
{
    PauseWithNoticeAfter(text, {});
}

void TMeasRun::PauseWithNoticeAfter(const std::string& text, const std::function<void()>& before)
{
    // Told once: a driver whose next step sends nothing (the SET's recognition query) must
    // not find the same given-up wait again after the user goes on.
    if (driver_) driver_->AbortWait = false;
    OnUi([&] {
        PauseRun();
        if (before) before();
        Dialogs().notice("", text);
    });
}

void TMeasRun::EndDriverWaits(TTheodoliteServer::TUserAbort level)
{
    if (driver_ && worker_) driver_->EndWaitsOf(worker_->ThreadId(), level);
}

bool TMeasRun::WaitEndedByUser() const
{
    return driver_ && driver_->EndedByUser();
}

void TMeasRun::RequestSurely(const std::function<void()>& request)
{
    for (;;) {
        Boundary();
        request();
        if (!WaitEndedByUser()) return;
    }
}

}  // namespace rondavo
