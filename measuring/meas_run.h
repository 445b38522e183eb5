#pragma once
// The measuring run seen from the main window: the handlers of the measuring page's
// buttons, the gate that holds the measuring thread at its step boundaries, and the ways
// by which the thread reaches the window (synchronous steps), the user (the thread-safe
// message box) and the instrument.
//
// One TMeasRun lives as long as the main window; each press of "开始" makes one
// TmeasWorker, which the run joins before it is freed (when the thread has ended, when the
// run is stopped, and when the window closes). RunExists() is the query that connecting,
// the instrument settings window and clearing or loading data refuse on; a paused run lets
// connecting and the settings window have the driver (LetDriverChange).

#include <atomic>
#include <cstdint>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "instrument/instrument_state.h"
#include "measuring/learned_row.h"
#include "measuring/main_state.h"
#include "measuring/run_ui.h"
#include "measuring/run_boxes.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "records/observation_records.h"

namespace rondavo {

class TMeasRun;
class TmeasWorker;

// Thrown on the measuring thread to leave Execute at a step boundary when the run is
// stopped or the window goes away. Never leaves the thread.
struct TRunStopped {};

// Thrown on the measuring thread, at the boundary where it waits in a pause, to leave the
// step that keeps the run's driver: the driver is about to be replaced or freed. Caught by
// TMeasRun::AgainOnNewDriver, which runs the step again from its start once the run goes on.
struct TDriverReplaced {};

// Holds the measuring thread at its next step boundary while the run is paused.
class TRunGate {
public:
    void Hold();
    void Release();
    // The thread leaves at its next boundary (also when it waits there now).
    void Stop();
    // The thread waiting at a boundary now leaves it with TDriverReplaced.
    void Unwind();
    void Reset();  // a new run: open, not stopping

    bool Held() const;
    bool Stopping() const;
    // The thread waits at a boundary now.
    bool Parked() const;

    // Measuring thread: waits while held; throws TRunStopped when stopping and
    // TDriverReplaced when unwound while waiting.
    void Pass();

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool stop_ = false;
    bool parked_ = false;
    bool unwind_ = false;
};

// The steps of the run that the set-level checks and the later features provide. Each
// runs on the UI thread while the measuring thread waits, and receives the run (the
// window's state, its controls through Ui(), its dialogs, PauseRun). An empty step does
// nothing; an empty CheckClosure takes the closure as within its limit.
struct TRunSteps {
    // After each face when ClosureOn: sets State().Run.ClosureAccepted (0 measure the set
    // again, 1 within, 2 accepted by the user).
    std::function<void(TMeasRun&)> CheckClosure;
    // After each set when the 2C check is on (MeasLimits byte 1): on a failure sets
    // RunState 4 (automatic) or shows the station check window (by hand).
    std::function<void(TMeasRun&)> Check2C;
    // After the last set of TaskList: checks the station, may append sets to TaskList.
    std::function<void(TMeasRun&)> RunLimitCheck;
    // When RunLimitCheck appended sets: beeps, reports, and pauses the run (PauseRun).
    std::function<void(TMeasRun&)> ConfirmSupplementarySets;
    // Automatic mode, at each set start: the set's targets into SGRD_learnpnt.
    std::function<void(TMeasRun&)> ImportSetTargets;
    // Run end, after the station file was saved: the coordinate library.
    std::function<void(TMeasRun&)> UpdateCoordinateLibrary;
    // The run paused for a lost line: the connection label and what follows it.
    std::function<void(TMeasRun&)> ShowLostConnection;
};

struct TMeasRunServices {
    TRondavoState* state = nullptr;
    TInstrumentState* instrument = nullptr;
    IRunUi* ui = nullptr;
    IDialogs* dialogs = nullptr;        // the UI thread's questions (synchronous steps, handlers)
    IDialogs* threadDialogs = nullptr;  // the measuring thread's questions: the thread-safe message box
    IClock* clock = nullptr;
};

// Working values of the target being measured (the run's module variables of it).
struct TTargetWork {
    int DirReadingsDone = 0;
    int ZenReadingsDone = 0;
    int DistReadingsDone = 0;
    int DistanceAccepted = 0;              // 0 measure again, 1 within, 2 accepted by the user
    std::vector<std::string> ReadingList;  // every distance text taken in this call
    int HighestDistSlot = -1;              // highest distance slot of this face written in this call
    bool TypedNotNumber = false;           // a reading of ReadingList was typed and is no number
    int SpreadFailures = 0;                // failed spread checks in a row, measured again unasked
    bool RecognitionOff = false;           // switched off for a hand-aimed target, not yet back on
};

// Captions of the measuring page.
namespace run_text {
inline constexpr char Start[] = "开始";
inline constexpr char Pause[] = "暂停";
inline constexpr char Continue[] = "继续";
inline constexpr char Ready[] = "测量就绪";
inline constexpr char Running[] = "测量进行中";
inline constexpr char Paused[] = "测量暂停";
inline constexpr char PausedClicked[] = "测量暂停中";
inline constexpr char Closing[] = "关闭任务";
}  // namespace run_text

// Shown at "结束" before "完成任务!" when the set in progress was kept as discarded; the
// set's number follows "第".
std::string UnfinishedSetNotice(int setNumber);

class TMeasRun {
public:
    explicit TMeasRun(const TMeasRunServices& services, TRunSteps steps = {});
    ~TMeasRun();
    TMeasRun(const TMeasRun&) = delete;
    TMeasRun& operator=(const TMeasRun&) = delete;

    // ---- handlers of the measuring page (UI thread)
    void btnSVYClick();          // start, pause or continue by the button's caption
    void btnTargetAgainClick();  // "目标重测"
    void btnSetAgainClick();     // "测回重测"
    void BtnSetCancelClick();    // "测回取消"
    void btnStopSVYClick();      // "结束"
    void sgrd_crntsetclick();    // the grid or the status button clicked
    // As pressing "暂停" while the run goes on; steps that pause the run call it.
    void PauseRun();
    // The window closes: the thread leaves at its next boundary without another step or
    // question and is joined. Nothing is saved here; the window saves unsaved data.
    void CloseRun();

    bool RunExists() const { return worker_ != nullptr; }
    bool Paused() const;        // a run exists and "btnSVY" reads "继续"
    bool ThreadParked() const;  // the measuring thread waits at the gate

    // UI thread, before connecting or opening the instrument settings window while a run
    // exists. While the run goes on: false, the driver stays the run's. While it is
    // paused: waits until the thread waits at the gate outside every step that keeps the
    // driver (such a step is left, to be run again from its start), and lets go of the
    // driver: the current driver may be replaced or freed until the run goes on, and the
    // run then takes the current one in its own measuring mode. True as well when the
    // thread has ended meanwhile: it is joined, and no run keeps the driver.
    bool LetDriverChange();

    // ---- steps of the run without a file of their own (UI thread)
    // The station header from the current driver and the station page.
    TstnHeader StationHeader();
    // StationFilePath and WriteStationFile; a failed write shows a notice naming the file
    // and leaves DataSaved 0.
    bool SaveStationData();
    // The run's task file in TaskDir (a failure is shown with the file's name).
    void SaveTaskFile();

    // ---- what the steps work with
    TRondavoState& State() { return *services_.state; }
    TRunControl& Control() { return services_.state->Run; }
    TInstrumentState& Instrument() { return *services_.instrument; }
    IRunUi& Ui() { return *services_.ui; }
    IDialogs& Dialogs() { return *services_.dialogs; }
    IDialogs& ThreadDialogs() { return *services_.threadDialogs; }
    IClock& Clock() { return *services_.clock; }
    TRunSteps& Steps() { return steps_; }
    // The driver the run holds (the current driver when the run started or went on after
    // a driver change). Outside a run, and inside one while a pause has let go of the
    // driver (LetDriverChange), it is the current driver, which may then be null.
    TTheodoliteServer* Driver() const;
    // The current set record (the last of SetRecords), or null.
    Tgeneral1Set* CurrentSet();
    // Record i (1-based) of the current set, or null.
    TgeneralSurvey* TargetRecord(int index);

    // ---- measuring thread
    // A step boundary: waits while the run is paused; leaves the run when it is stopped.
    void Boundary();
    // Sets the status caption at a boundary.
    void Status(const std::string& caption);
    // Runs f on the UI thread at a boundary and returns its result. A job that reaches the
    // UI thread while the run is held is not run there; the thread then waits at the gate
    // and hands it in again once continued, so nothing runs on the window after a pause.
    template <class F>
    auto OnUi(F&& f) -> std::invoke_result_t<F&>;
    // The presses of "目标重测", "测回重测" and "测回取消" that were taken, so far.
    unsigned UserRequests() const { return userRequests_.load(); }
    // Sleeps the seconds written in text (rounded to ms, halves to even); 0 or less: none.
    // A pause holds the thread at once; once the run goes on it sleeps what was left. But a
    // request pressed since askedBefore (UserRequests) for which actedOn() holds is acted
    // on at once, as "结束" ends the wait at once: the rest of it is not slept.
    void WaitSeconds(const std::string& text, unsigned askedBefore, const std::function<bool()>& actedOn);
    // After an instrument request of the run: the user gave up waiting for a reply, or the
    // line is gone. The run then pauses with a notice instead of asking the instrument
    // again and again. While the run goes on the driver holds a No (HoldDeclinedWaits), so
    // the rest of the step sends nothing and asks nothing before the run looks here.
    bool LinkLost();
    // The line itself is closed or hung up (a subset of LinkLost).
    bool LineGone();
    void PauseForLostLink();
    // Pauses the run and shows the notice (from the measuring thread).
    void PauseWithNotice(const std::string& text);
    // The user's pause or stop ended a driver request of this thread since the run last
    // went on: nothing of it may be stored.
    bool WaitEndedByUser() const;
    // A driver request that must reach the instrument: one the user's pause kept from
    // going out is made again once the run goes on.
    void RequestSurely(const std::function<void()>& request);
    // Runs a step that keeps the driver across boundaries (it holds a TDriverHold). When
    // the driver is let go during a pause inside it, the step is left and, once the run
    // goes on, run again from its start with the driver the run then has.
    template <class F>
    void AgainOnNewDriver(F&& step);

    TTargetWork Work;
    // What the run took from the boxes it reads again (UI thread).
    TRunBoxes Boxes;
    // The names the learning grid's directions were learned under (UI thread).
    TLearnedNames LearnedNames;

private:
    friend class TmeasWorker;
    friend class TDriverHold;

    void StartRun();
    void ContinueRun();
    // Continuing after the driver was let go: there must be a driver to go on with.
    bool DriverRefusesContinue();
    // "继续", "目标重测", "测回重测", "测回取消": refused before anything changes.
    bool ContinueRefused();
    // "目标重测", "测回重测", "测回取消": the request, then as "继续".
    void AskAndContinue(std::int32_t request);
    void TakeCurrentDriver();
    void PauseWithNoticeAfter(const std::string& text, const std::function<void()>& before);
    void JoinWorker();
    void OnWorkerEnded(unsigned serial);
    // Joins and frees the worker when its thread has ended; true when no worker is left
    // (joined now or before), false while its thread still runs.
    bool JoinWorkerIfEnded();
    bool DriverRefusesStart();
    void OfferEmptyStation();
    bool DiscardUnfinishedSet();
    // Ends the measuring thread's waits for the instrument (pause: overdue ones; stop: all).
    void EndDriverWaits(TTheodoliteServer::TUserAbort level);

    TMeasRunServices services_;
    TRunSteps steps_;
    TRunGate gate_;
    TTheodoliteServer* driver_ = nullptr;
    std::uint8_t runMode_ = 0;     // the driver's measuring mode when the run started
    bool driverLetGo_ = false;     // the run takes the current driver when it goes on
    std::atomic<int> driverHolds_{0};  // steps of the thread that keep driver_ now
    unsigned serial_ = 0;
    std::atomic<unsigned> userRequests_{0};
    std::unique_ptr<TmeasWorker> worker_;  // last: joined before the rest goes
};

// UI thread: run.Boxes.Take through the run's window and dialogs.
std::string TakeRunBox(TMeasRun& run, TRunBoxId id);

// A step of the measuring thread that keeps the run's driver across boundaries. The driver
// is let go during a pause only once no such step is left (see LetDriverChange).
class TDriverHold {
public:
    explicit TDriverHold(TMeasRun& run) : run_(run) { ++run.driverHolds_; }
    ~TDriverHold() { --run_.driverHolds_; }
    TDriverHold(const TDriverHold&) = delete;
    TDriverHold& operator=(const TDriverHold&) = delete;
    TTheodoliteServer* Driver() const { return run_.Driver(); }

private:
    TMeasRun& run_;
};

template <class F>
void TMeasRun::AgainOnNewDriver(F&& step)
{
    for (;;) {
        try {
            step();
            return;
        } catch (const TDriverReplaced&) {
            // Nothing of the old driver is kept now; it may go while the run waits here.
            Boundary();
        }
    }
}

template <class F>
auto TMeasRun::OnUi(F&& f) -> std::invoke_result_t<F&>
{
    using R = std::invoke_result_t<F&>;
    for (;;) {
        Boundary();
        if constexpr (std::is_void_v<R>) {
            bool ran = false;
            const bool ok = Ui().Sync([&] {
                if (gate_.Held() || gate_.Stopping()) return;
                f();
                ran = true;
            });
            if (!ok) throw TRunStopped{};
            if (ran) return;
        } else {
            std::optional<R> result;
            const bool ok = Ui().Sync([&] {
                if (gate_.Held() || gate_.Stopping()) return;
                result.emplace(f());
            });
            if (!ok) throw TRunStopped{};
            if (result) return std::move(*result);
        }
    }
}

}  // namespace rondavo
