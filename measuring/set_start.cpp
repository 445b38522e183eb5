/*
 * Turns the TaskList entry at CurrentSetIndex into a new set record and the measuring grid at the
 * start of a set, and checks that the set's targets have learned directions. A task set is read as
 * a header line, whose first field holds the direction count, followed by one line per target,
 * split into name, content code, a number and a prism label. The first three characters of the
 * content code count directions, zenith angles and distances. LoadCurrentSetTask uses the helpers
 * above it to decide whether the set is closed, sizes and fills the target records and grid rows,
 * appends the record to SetRecords and keeps its index in OpenSetRecord. PreparePointLearning
 * matches the same entry's targets by name against the learning grid and pauses the run when one
 * is missing.
 */
#include "measuring/set_start.h"

#include <algorithm>

#include "foundation/field_split.h"
#include "foundation/number_text.h"
#include "instrument/inst_params.h"
#include "measuring/meas_grid.h"
#include "measuring/meas_run.h"
#include "measuring/name_text.h"
#include "measuring/run_files.h"
#include "measuring/target_measure.h"

namespace rondavo {

using namespace ui_names;

int SetDirectionCount(const TTaskSet& set)
{
    // An empty set has no header line to read, so its count is 0.
    if (set.empty()) return 0;
    const TtxtElmor header(set[0]);
    return LeadingInt(header.Item(0));
}

int ContentDigit(const std::string& content, int position)
{
    // For example, content "321" gives 2 at position 1, and 0 at position 3 or -1.
    if (position < 0 || static_cast<std::size_t>(position) >= content.size()) return 0;
    const char c = content[static_cast<std::size_t>(position)];
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

bool SetIsClosed(const TTaskSet& set, const TMeasLimits& limits)
{
    // A threshold of 0 turns closure off just as closureOn does. For example, with threshold 3 a
    // set whose header counts 4 can be closed, while one counting 3 cannot.
    if (limits.closureOn != 1 || limits.closureThreshold == 0) return false;
    if (SetDirectionCount(set) <= limits.closureThreshold) return false;
    for (std::size_t k = 1; k < set.size(); ++k) {
        // Only the first content digit, the direction count, decides whether a target line wants
        // directions.
        if (ContentDigit(SplitTaskLine(set[k])[1], 0) > 0) return true;
    }
    return false;
}

int FirstDirectionTarget(const TTaskSet& set)
{
    for (std::size_t k = 1; k < set.size(); ++k) {
        if (ContentDigit(SplitTaskLine(set[k])[1], 0) > 0) return static_cast<int>(k) - 1;
    }
    return -1;
}

bool TaskEndsWithClosing(const TTaskSet& set, int closureTargetIndex)
{
    const std::size_t reference = static_cast<std::size_t>(closureTargetIndex) + 1;
    if (closureTargetIndex < 0 || set.size() < reference + 2) return false;
    const std::vector<std::string> last = SplitTaskLine(set.back());
    const std::vector<std::string> first = SplitTaskLine(set[reference]);
    // Names match with case and surrounding spaces ignored, while the content must trim to exactly
    // "100".
    return Trim(last[1]) == "100" && UpperAscii(Trim(last[0])) == UpperAscii(Trim(first[0]));
}

namespace {

std::string CharAt(const std::string& text, std::size_t i)
{
    // Past the end gives an empty string, so a short content code leaves its grid cell blank.
    return i < text.size() ? text.substr(i, 1) : std::string();
}

}  // namespace

void LoadCurrentSetTask(TMeasRun& run)
{
    TRondavoState& s = run.State();
    TRunControl& rc = run.Control();
    IRunUi& ui = run.Ui();

    Tgeneral1Set set;
    set.instHeight = static_cast<float>(StrToFloatSafe(TakeRunBox(run, TRunBoxId::InstHeight)));
    // Reset so that the loop below takes the first direction-wanting target as the closure target.
    rc.ClosureTargetIndex = -1;
    // An unobservable set still gets a discarded, target-less record in SetRecords, and the grid
    // is cut to one row.
    const auto nothingToObserve = [&] {
        rc.ClosureOn = 0;
        rc.TargetCount = 0;
        set.status = StatusDiscarded;
        s.SetRecords.push_back(set);
        s.SetRecordsStation = s.StationName;
        ui.SetRowCount(MeasGrid, 1);
    };
    const bool known = rc.CurrentSetIndex >= 0 && rc.CurrentSetIndex < static_cast<int>(s.TaskList.size());
    if (!known) {
        // The set went from the list while the run was held.
        nothingToObserve();
        return;
    }
    // Copied, so the entry is read unchanged even if TaskList changes during the loading.
    const TTaskSet task = s.TaskList[static_cast<std::size_t>(rc.CurrentSetIndex)];
    // 开始 and 继续 refuse such a list; a set put into it since must not reach a result with
    // a height of 0 or of "1.5" for "1.5a" either: it is not observed, and the user is told.
    const std::string heightRefusal = SetPrismHeightRefusal(task, rc.CurrentSetIndex);
    if (!heightRefusal.empty()) {
        nothingToObserve();
        run.Dialogs().notice("", heightRefusal);
        return;
    }
    const int lines = static_cast<int>(task.size());
    rc.ClosureOn = SetIsClosed(task, s.MeasLimits) ? 1 : 0;
    // A whole-set re-measure task of a closed set carries its closing line already; that
    // line is observed as the closing, not as one more target.
    const bool closingInTask = rc.ClosureOn && TaskEndsWithClosing(task, FirstDirectionTarget(task));
    // Example: with 5 lines (header and 4 targets), closed and ending in its own closing line,
    // targetLines is 3 and TargetCount is 4, because the task's closing line becomes the appended
    // closing record. Without that closing line they are 4 and 5, and on an open set they are 4
    // and 4.
    const int targetLines = closingInTask ? lines - 2 : std::max(0, lines - 1);
    rc.TargetCount = targetLines + (rc.ClosureOn ? 1 : 0);
    set.targets.resize(static_cast<std::size_t>(rc.TargetCount));

    ui.SetRowCount(MeasGrid, 1);
    // Two grid rows per target plus one.
    ui.SetRowCount(MeasGrid, 2 * rc.TargetCount + 1);

    // The station name is settled before it becomes point 0, so that target ids, which are indexes
    // into StationPoints, start after it.
    AutoStationName(run);
    SetStationPoint0(s.StationPoints, s.StationName);

    const TInstrumentState& inst = run.Instrument();
    for (int k = 1; k <= targetLines; ++k) {
        const int r = FaceLeftRow(k);
        const std::vector<std::string> f = SplitTaskLine(task[static_cast<std::size_t>(k)]);
        const std::string name = UpperAscii(Trim(f[0]));
        const std::string& content = f[1];
        ui.SetCell(MeasGrid, MeasColName, r, name);
        ui.SetCell(MeasGrid, MeasColDirCount, r, CharAt(content, 0));
        ui.SetCell(MeasGrid, MeasColZenCount, r, CharAt(content, 1));
        ui.SetCell(MeasGrid, MeasColDistCount, r, CharAt(content, 2));
        ui.SetCell(MeasGrid, MeasColPrism, r, f[3]);

        // Only the targets (items 1..N) are searched: a target named like the station keeps
        // one id over all sets, so the checks between sets pair it.
        int id = IndexOfTargetPoint(s.StationPoints, name);
        // Below 1 means not found among the targets. The name is appended, and its id is its new
        // index.
        if (id < 1) {
            s.StationPoints.push_back(name);
            id = static_cast<int>(s.StationPoints.size()) - 1;
        }
        const auto nH = static_cast<std::uint8_t>(ContentDigit(content, 0));
        const auto nV = static_cast<std::uint8_t>(ContentDigit(content, 1));
        const auto nS = static_cast<std::uint8_t>(ContentDigit(content, 2));
        // This is the same target FirstDirectionTarget finds, as both read the first content digit
        // in line order.
        if (rc.ClosureTargetIndex < 0 && nH > 0) rc.ClosureTargetIndex = k - 1;
        TgeneralSurvey t = NewTargetRecord(id, nH, nV, nS, StrToFloatSafe(f[2]));
        t.prismLabel = f[3];
        t.prismCorrection = PrismCorrection(inst.PrismNames, inst.PrismCorrections, f[3]);
        set.targets[static_cast<std::size_t>(k) - 1] = std::move(t);
    }

    // Drops the record and the two grid rows reserved for the closing direction.
    if (rc.ClosureOn && rc.ClosureTargetIndex < 0) {
        // No target to close on.
        rc.ClosureOn = 0;
        rc.TargetCount -= 1;
        set.targets.pop_back();
        ui.SetRowCount(MeasGrid, 2 * rc.TargetCount + 1);
    }
    if (rc.ClosureOn) {
        // The closing direction takes the last record and its rows. It wants one direction only
        // and shares the closure target's id, so the closure check can pair the two.
        const int r = FaceLeftRow(rc.TargetCount);
        const std::vector<std::string> f =
            SplitTaskLine(task[static_cast<std::size_t>(rc.ClosureTargetIndex) + 1]);
        ui.SetCell(MeasGrid, MeasColName, r, UpperAscii(Trim(f[0])));
        ui.SetCell(MeasGrid, MeasColDirCount, r, "1");
        ui.SetCell(MeasGrid, MeasColZenCount, r, "0");
        ui.SetCell(MeasGrid, MeasColDistCount, r, "0");
        // The prism is read back from the closure target's row, which the loop above has already
        // filled.
        ui.SetCell(MeasGrid, MeasColPrism, r, ui.Cell(MeasGrid, MeasColPrism, FaceLeftRow(rc.ClosureTargetIndex + 1)));
        set.targets.back() =
            NewTargetRecord(set.targets[static_cast<std::size_t>(rc.ClosureTargetIndex)].id, 1, 0, 0, 0.0);
    }
    ui.FitColumn(MeasGrid, MeasColName);
    s.SetRecords.push_back(std::move(set));
    s.SetRecordsStation = s.StationName;
    // Index of the record just appended, which the steps that follow write into.
    rc.OpenSetRecord = static_cast<int>(s.SetRecords.size()) - 1;

    const TTheodoliteServer* d = run.Driver();
    // Runs only with a driver in measure mode 2 and a hook installed. Any exception is swallowed,
    // so the set still loads.
    if (d && d->MeasureMode == 2 && run.Steps().ImportSetTargets) {
        try {
            run.Steps().ImportSetTargets(run);
        } catch (...) {
            // The learning check that follows decides.
        }
    }
}

void PreparePointLearning(TMeasRun& run)
{
    TRunControl& rc = run.Control();
    IRunUi& ui = run.Ui();
    const TarrList& list = run.State().TaskList;
    const bool known = rc.CurrentSetIndex >= 0 && rc.CurrentSetIndex < static_cast<int>(list.size());
    const TTaskSet none;
    // An unknown index gives an empty set: the loop does not run, PointsLearned stays 1, and the
    // run is not paused.
    const TTaskSet& set = known ? list[static_cast<std::size_t>(rc.CurrentSetIndex)] : none;
    rc.PointsLearned = 1;
    // By name, as the first aim finds its row: a target may stand twice in a set, and the
    // import lists it once.
    for (std::size_t k = 1; k < set.size() && rc.PointsLearned == 1; ++k) {
        const int row = FindLearnRow(ui, UpperAscii(Trim(SplitTaskLine(set[k])[0])));
        // A target counts as learned only when its row exists and both its direction and its
        // zenith cells are non-blank. The loop stops at the first target that is not.
        const bool learned = row > 0 && !Trim(ui.Cell(LearnGrid, LearnColDirection, row)).empty() &&
                             !Trim(ui.Cell(LearnGrid, LearnColZenith, row)).empty();
        rc.PointsLearned = learned ? 1 : 0;
    }
    if (rc.PointsLearned == 1) return;
    // Pauses, then shows the notice and switches to the learning page.
    run.PauseRun();
    run.Dialogs().notice("", PointsMissingNotice);
    ui.ShowPage("PageControl2", "tabsheet_learnpnt");
}

}  // namespace rondavo
