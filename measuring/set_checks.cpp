#include "measuring/set_checks.h"

#include <cmath>

#include "foundation/angles.h"
#include "foundation/number_text.h"
#include "measuring/meas_run.h"
#include "measuring/run_files.h"
#include "measuring/target_measure.h"
#include "records/observation_views.h"
#include "records/remeasure_selection.h"
#include "records/remeasure_tasks.h"
#include "records/station_file_writer.h"
#include "records/task_list_merge.h"
#include "records/tolerance_checks.h"

namespace rondavo {

using namespace ui_names;

double ClosureDifference(const Tgeneral1Set& set, int referenceIndex, bool faceLeft)
{
    const int count = static_cast<int>(set.targets.size());
    // The closing record is the last one and repeats an earlier record.
    if (referenceIndex < 0 || referenceIndex >= count - 1) return 0.0;
    const TgeneralSurvey& reference = set.targets[static_cast<std::size_t>(referenceIndex)];
    const TgeneralSurvey& closing = set.targets.back();
    const double a = ReadingAt(reference, faceLeft ? 0 : ReadingsPerFace(reference));
    const double b = ReadingAt(closing, faceLeft ? 0 : 1);
    return AngleDiff(DmsToRad(b), DmsToRad(a)) * Rho;
}

std::vector<std::string> SetTwoCOutliers(const TstnSurveydata& data, int setIndex, double limit)
{
    if (setIndex < 0 || setIndex >= static_cast<int>(data.size())) return {};
    const TDirSvy1Set set = BuildDirectionRound(setIndex, false, data);
    return CheckRound2C(limit, set);
}

TarrList MarkAndSelectRemeasure(TstnSurveydata& data, const std::vector<std::string>& points,
                                const TMeasLimits& limits, bool leaveFlaggedOut)
{
    const bool includeFlagged = !leaveFlaggedOut;
    TDirsvydatas directions = BuildDirectionRounds(includeFlagged, data);
    const TZsvydatas zeniths = BuildZenithByTarget(includeFlagged, data);
    const TZsvydatas distances = BuildDistanceByTarget(includeFlagged, data);
    const TStationCheckFindings findings = RunStationChecks(limits, directions, zeniths, distances);
    ApplyStationFindings(data, directions, zeniths, distances, findings);
    if (findings.Empty()) return {};

    TarrList directionTasks;
    MakeDirectionTasks(directionTasks, points, true,
                       SelectDirectionRemeasure(directions, findings.directions, findings.twoC), data);
    TarrList zenithDistanceTasks;
    MakeZenithDistanceTasks(zenithDistanceTasks, points, true,
                            SelectZenithDistanceRemeasure(zeniths, distances, findings.indexErrors,
                                                          findings.zeniths, findings.distances),
                            data);
    if (directionTasks.empty() && zenithDistanceTasks.empty()) return {};
    return MergeTaskLists(directionTasks, zenithDistanceTasks);
}

std::string EditsNotTakenNotice(std::size_t windowSets, std::size_t runSets)
{
    return "检查窗口中的测站数据有" + IntText(static_cast<long long>(windowSets)) + "个测回，与当前测站的" +
           IntText(static_cast<long long>(runSets)) + "个测回不符，修改后的数据不能采用!";
}

std::string TwoCRepeatQuestion(int failures)
{
    return "同测回2C互差连续" + IntText(failures) + "次超限！重测请按【重试】,否则按【忽略】：";
}

// ---- steps ------------------------------------------------------------------------------

namespace {

std::vector<std::string> RunStationText(TMeasRun& run)
{
    const TRondavoState& s = run.State();
    if (s.SetRecords.empty()) return {};
    return StationToLines(s.StationPoints, run.StationHeader(), s.SetRecords);
}

bool AutomaticHandling(TMeasRun& run)
{
    return run.Ui().Checked(AutomaticHandlingBox);
}

// The window's station replaces the run's only on the user's word: a discarded set or a
// changed mark must neither vanish unseen nor slip in unasked. One of another set count
// cannot be taken at all, so the user is told that rather than asked.
void OfferWindowEdits(TMeasRun& run, const TSetCheckServices& services)
{
    if (!services.window || !services.checkState || !services.window->StationEdited()) return;
    TRondavoState& s = run.State();
    const TstnSurveydata& edited = services.checkState->CheckStationData;
    if (edited.size() != s.SetRecords.size()) {
        run.Dialogs().notice("", EditsNotTakenNotice(edited.size(), s.SetRecords.size()));
        return;
    }
    if (run.Dialogs().ask(WarningCaption, TakeEditsQuestion, DlgType::Confirmation, DlgYesNo) != DlgYes) return;
    s.SetRecords = edited;
    // The run's backups follow a set discarded or taken back here; outside a run the
    // records need not be those its backups were written of.
    if (run.Control().RunExists()) UpdateSetBackupStatuses(s);
}

}  // namespace

void CheckClosure(TMeasRun& run)
{
    TRunControl& rc = run.Control();
    const Tgeneral1Set* set = run.CurrentSet();
    const double difference = set ? ClosureDifference(*set, rc.ClosureTargetIndex, rc.FaceLeft == 1) : 0.0;
    if (std::fabs(difference) <= run.State().MeasLimits.closureLimit) {
        rc.ClosureAccepted = 1;
        return;
    }
    const int answer = run.Dialogs().ask(WarningCaption, ClosureQuestion, DlgType::Warning, DlgRetryIgnore);
    rc.ClosureAccepted = answer == DlgIgnore ? 2 : 0;
}

void Check2C(TMeasRun& run, const TSetCheckServices& services)
{
    TRondavoState& s = run.State();
    if (s.SetRecords.empty()) return;
    const int last = static_cast<int>(s.SetRecords.size()) - 1;
    TRunControl& rc = run.Control();
    if (SetTwoCOutliers(s.SetRecords, last, s.MeasLimits.twoCInSetLimit).empty()) {
        rc.TwoCFailures = 0;
        return;
    }
    if (AutomaticHandling(run)) {
        if (rc.TwoCFailedSet != rc.CurrentSetIndex) rc.TwoCFailures = 0;
        rc.TwoCFailedSet = rc.CurrentSetIndex;
        // A limit the instrument cannot meet (0, or tighter than its noise) would measure the
        // set again for ever: after a few attempts the surveyor decides.
        if (++rc.TwoCFailures < AutoTwoCAttempts) {
            rc.RunState = RunSetAgain;
            return;
        }
        rc.TwoCFailures = 0;
        const int answer = run.Dialogs().ask(WarningCaption, TwoCRepeatQuestion(AutoTwoCAttempts), DlgType::Warning,
                                             DlgRetryIgnore);
        if (answer != DlgIgnore) rc.RunState = RunSetAgain;
        return;
    }
    // The window reads its own station, names and limits: they come from the run first.
    if (!services.window) return;
    services.window->ShowTwoC(RunStationText(run), s.MeasLimits);
    OfferWindowEdits(run, services);
}

void RunLimitCheck(TMeasRun& run, const TSetCheckServices& services)
{
    if (AutomaticHandling(run))
        CheckLimits(run, true, true, services);
    else
        CheckLimits(run, false, run.Ui().Checked(LeaveFlaggedOutBox), services);
}

int CheckLimits(TMeasRun& run, bool automatic, bool leaveFlaggedOut, const TSetCheckServices& services)
{
    TRondavoState& s = run.State();
    TStationCheckState local;
    TStationCheckState& check = services.checkState ? *services.checkState : local;

    // The marks go into the run's backups too, so that a restore counts what the station
    // file counts.
    const auto backUpMarks = [&] {
        if (run.Control().RunExists()) UpdateSetBackupStatuses(s);
    };
    if (automatic) {
        const TarrList sets = MarkAndSelectRemeasure(s.SetRecords, s.StationPoints, s.MeasLimits, leaveFlaggedOut);
        backUpMarks();
        if (sets.empty()) return 0;
        check.CheckTaskList = sets;
        return AppendCheckTaskSets(check, s.TaskList);
    }

    // By hand the statuses are marked as well, so the window shows the station as the run
    // judged it.
    MarkAndSelectRemeasure(s.SetRecords, s.StationPoints, s.MeasLimits, leaveFlaggedOut);
    backUpMarks();
    if (!services.window) return 0;
    services.window->ShowCheck(RunStationText(run), s.MeasLimits);
    if (check.AddToCurrentSet != 1 || check.CheckTaskList.empty()) {
        OfferWindowEdits(run, services);
        return 0;
    }
    const int appended = AppendCheckTaskSets(check, s.TaskList);
    // The new sets are observed into the station as it was checked and edited; a text the
    // window could not read back whole leaves the run's own records.
    if (check.CheckStationData.size() == s.SetRecords.size()) {
        s.SetRecords = check.CheckStationData;
        backUpMarks();
        // The same station's sets, as edited; they keep the station they belong to.
        if (Trim(s.SetRecordsStation).empty() && !s.StationPoints.empty()) s.SetRecordsStation = Trim(s.StationPoints[0]);
    } else {
        run.Dialogs().notice("", EditsNotTakenNotice(check.CheckStationData.size(), s.SetRecords.size()));
    }
    run.Ui().UpdateSetCountLabel();
    return appended;
}

void ConfirmSupplementarySets(TMeasRun& run)
{
    run.Clock().beep();
    run.Clock().beep();
    run.Ui().UpdateSetCountLabel();
    run.Dialogs().notice("", SupplementaryNotice);
    run.PauseRun();
}

void InstallSetChecks(TRunSteps& steps, const TSetCheckServices& services)
{
    steps.CheckClosure = [](TMeasRun& run) { CheckClosure(run); };
    steps.Check2C = [services](TMeasRun& run) { Check2C(run, services); };
    steps.RunLimitCheck = [services](TMeasRun& run) { RunLimitCheck(run, services); };
    steps.ConfirmSupplementarySets = [](TMeasRun& run) { ConfirmSupplementarySets(run); };
}

}  // namespace rondavo
