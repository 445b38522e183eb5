#pragma once
// The run's judgement of a set once it has been observed, and of the whole station after
// its last set: the half-set closure, the within-set 2C, the station's tolerance checks
// (which may append re-measure sets to TaskList) and the pause that lets the user review
// the appended sets. Every step runs on the UI thread while the measuring thread waits.
//
// The station check window is reached through IRunCheckWindow, so the steps need no
// widget; the window side lives in measuring/ui/run_check_window.h.

#include <cstddef>
#include <string>
#include <vector>

#include "records/meas_limits.h"
#include "records/observation_records.h"
#include "records/station_check_state.h"

namespace rondavo {

class TMeasRun;
struct TRunSteps;

// The station check window as the run opens it: a new modal window each time, back when
// the user has closed it. Its results are left in the check state.
class IRunCheckWindow {
public:
    virtual ~IRunCheckWindow() = default;
    // The station text parsed and checked as the window's own check does it, then the
    // within-set 2C page of every set in front.
    virtual void ShowTwoC(const std::vector<std::string>& stationText, const TMeasLimits& limits) = 0;
    // The whole check of the station text (an empty text: an empty window).
    virtual void ShowCheck(const std::vector<std::string>& stationText, const TMeasLimits& limits) = 0;
    // The last window was closed with its station text no longer the one it was given:
    // the user wrote edits back into it ("更新↓").
    virtual bool StationEdited() const { return false; }
};

// What the checks work with besides the run. Without a window the by-hand steps do nothing
// but their marking.
struct TSetCheckServices {
    TStationCheckState* checkState = nullptr;
    IRunCheckWindow* window = nullptr;
};

inline constexpr char ClosureQuestion[] = "半测回归零差超限！需要重测?";
// The automatic handling measures a set whose within-set 2C fails again, up to this many
// failed attempts in a row; then the question below is asked.
inline constexpr int AutoTwoCAttempts = 3;
// "同测回2C互差连续3次超限！重测请按【重试】,否则按【忽略】："
std::string TwoCRepeatQuestion(int failures);
inline constexpr char TakeEditsQuestion[] = "检查窗口中的测站数据已修改，采用修改后的数据吗?";
// The window's station holds another number of sets than the run's: taking it would drop
// measured sets or bring in sets the run never measured.
std::string EditsNotTakenNotice(std::size_t windowSets, std::size_t runSets);
inline constexpr char SupplementaryNotice[] =
    "请查看并确认补测任务!\r\n需要补测请按【继续】,不需补测按【结束】。";
// RadioButton1 "自动": failed checks are handled by the run itself; RadioButton2 "人工".
inline constexpr char AutomaticHandlingBox[] = "RadioButton1";
// "不取标记数据": observations already flagged take no part in the by-hand check.
inline constexpr char LeaveFlaggedOutBox[] = "CheckBox6";

// The closing direction less the reference target's first direction of the face, in
// arcseconds within (-648000, 648000]. 0 when the set has no closing record after the
// reference (nothing to compare).
double ClosureDifference(const Tgeneral1Set& set, int referenceIndex, bool faceLeft);

// Positions (decimal text) of the set's usable directions whose 2C breaks the within-set
// limit; empty for a set outside the station or with fewer than two directions.
std::vector<std::string> SetTwoCOutliers(const TstnSurveydata& data, int setIndex, double limit);

// Re-measure sets for what the station's between-set checks flag: the checks run on
// SetRecords with MeasLimits, their findings are written into the statuses, and the
// selected sets are merged in task-list form. leaveFlaggedOut: observations already
// flagged take no part.
TarrList MarkAndSelectRemeasure(TstnSurveydata& data, const std::vector<std::string>& points,
                                const TMeasLimits& limits, bool leaveFlaggedOut);

// ---- steps of the run (UI thread)

// After each face: ClosureAccepted 1 within byte 4; otherwise the question, Ignore 2,
// anything else 0 (the set is measured again).
void CheckClosure(TMeasRun& run);
// After each set: on a within-set 2C failure RunState 4 ("自动") or the check window on
// its 2C page ("人工"), after which the run goes on; edits written back there are taken
// into SetRecords when the user says so, or the user is told why they cannot be. "自动"
// asks TwoCRepeatQuestion at the AutoTwoCAttempts-th failure of a set in a row: Ignore keeps
// the set and goes on, any other answer measures it again.
void Check2C(TMeasRun& run, const TSetCheckServices& services);
// After the last set: CheckLimits(true, true) with "自动", else (false, "不取标记数据").
void RunLimitCheck(TMeasRun& run, const TSetCheckServices& services);
// Marks the station's statuses and takes re-measure sets into TaskList: automatic, the
// selected sets; by hand, those the user made in the check window and asked to add
// (AddToCurrentSet 1), in which case the station as checked and edited there becomes
// SetRecords; without such sets, edits written back in the window become SetRecords only
// when the user says so. A window station of another set count never replaces SetRecords,
// and the user is told so. Each set is appended once. Returns the number of sets appended.
int CheckLimits(TMeasRun& run, bool automatic, bool leaveFlaggedOut, const TSetCheckServices& services);
// Two beeps, the set count label, the notice, then the run pauses.
void ConfirmSupplementarySets(TMeasRun& run);

// Hooks the four steps into the run. services must outlive the run's use of them.
void InstallSetChecks(TRunSteps& steps, const TSetCheckServices& services);

}  // namespace rondavo
