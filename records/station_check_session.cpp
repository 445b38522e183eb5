/*
 * Runs the tolerance check of one station's observations and keeps the results for editing and for
 * re-measure tasks. RunCheck reads the station lines into the shared state's CheckStationData,
 * builds the direction, zenith and distance views from it, runs the checks and fills the result
 * grids. Grid cells carry locations in those views together with a status. The raw-data page shows
 * one set at a time (shownRound_), and its edits change that set in place, refusing take-backs the
 * data cannot support. Task creation reads the grids' cell statuses, builds task sets, writes the
 * statuses back to the station data, and merges the result into the shared task list.
 */
#include "records/station_check_session.h"

#include <algorithm>
#include <cstddef>

#include "foundation/number_text.h"
#include "foundation/paths.h"
#include "records/observation_views.h"
#include "records/remeasure_selection.h"
#include "records/remeasure_tasks.h"
#include "records/set_reduction.h"
#include "records/set_take_back.h"
#include "records/station_file_reader.h"
#include "records/station_file_writer.h"
#include "records/task_list_merge.h"
#include "records/tolerance_checks.h"

namespace {

constexpr char SetNumberTitle[] = "测回号";

// A linear search over all locations, run once per grid cell.
bool IsListed(const TsvydataLocations& locations, int group, int member)
{
    return std::any_of(locations.begin(), locations.end(),
                       [&](const TsvydataLocation& l) { return l.group == group && l.member == member; });
}

// Title cell only: the shape of a result grid before anything is filled.
void ResetToTitle(TCheckGrid& grid, int rows)
{
    // One column and the given number of rows, with the set-number title in cell (0, 0); target
    // grids start with two rows.
    grid.Reset(1, rows);
    grid.SetText(0, 0, SetNumberTitle);
}

void ResetRoundGrid(TCheckGrid& grid)
{
    static const char* const titles[] = {"目标点名", "方向值", "天顶距", "斜距", "镜高", "棱镜号"};
    grid.Reset(6, 1);
    for (int c = 0; c < 6; ++c)
        grid.SetText(c, 0, titles[c]);
}

// Appends without clearing flagged; only entries above StatusOverLimitAccepted are passed on to
// the re-measure selection.
void SplitByStatus(const TsvydataLocations& entries, TsvydataLocations& flagged)
{
    for (const TsvydataLocation& e : entries)
        if (e.status > StatusOverLimitAccepted)
            flagged.push_back(e);
}

// Every entry behind the grid's value cells, each with the status its cell gives it.
TsvydataLocations GridEntries(const TCheckGrid& grid)
{
    TsvydataLocations flaggedCells;
    TsvydataLocations otherCells;
    CollectCellStatuses(grid, flaggedCells, otherCells);
    // The locations of flagged cells come first, followed by those of the other cells.
    TsvydataLocations entries = CellEntries(grid, flaggedCells);
    const TsvydataLocations others = CellEntries(grid, otherCells);
    entries.insert(entries.end(), others.begin(), others.end());
    return entries;
}

// One location per observation, with the highest status any of them gave it.
TsvydataLocations HighestPerObservation(const TsvydataLocations& stationLocations)
{
    TsvydataLocations out;
    for (const TsvydataLocation& l : stationLocations) {
        // Keeps the order of first appearance; when two grids list the same observation, the
        // larger status value wins.
        auto it = std::find_if(out.begin(), out.end(), [&](const TsvydataLocation& o) {
            return o.group == l.group && o.member == l.member;
        });
        if (it == out.end())
            out.push_back(l);
        else
            it->status = std::max(it->status, l.status);
    }
    return out;
}

template <class Data>
auto SetAt(Data& data, int i) -> decltype(&data[0])
{
    // An index out of range gives nullptr, so callers test one pointer for both an empty station
    // and a bad index; this works for const and for mutable data.
    return i >= 0 && static_cast<std::size_t>(i) < data.size() ? &data[static_cast<std::size_t>(i)] : nullptr;
}

// The status byte of the raw-data column's kind (1 direction, 2 zenith, 3 distance).
template <class Record>
auto KindStatus(Record& r, int col) -> decltype(&r.statusH)
{
    // Any column other than 1 or 2 selects the distance status; callers limit columns to 1..3
    // first.
    return col == 1 ? &r.statusH : col == 2 ? &r.statusV : &r.statusS;
}

}  // namespace

// state_ is held by reference, so the state object must outlive the session; constructing a
// session empties its task list.
TStationCheckSession::TStationCheckSession(TStationCheckState& state) : state_(state)
{
    state_.CheckTaskList.clear();
    ClearResultGrids();
}

void TStationCheckSession::ClearResultGrids()
{
    ResetToTitle(Grid(TCheckGridId::TwoCInSet), 1);
    ResetToTitle(Grid(TCheckGridId::TwoCBetweenSets), 1);
    ResetToTitle(Grid(TCheckGridId::Directions), 1);
    ResetToTitle(Grid(TCheckGridId::IndexErrors), 2);
    ResetToTitle(Grid(TCheckGridId::Zeniths), 2);
    ResetToTitle(Grid(TCheckGridId::Distances), 2);
    ResetToTitle(Grid(TCheckGridId::HorizDistances), 2);
    ResetToTitle(Grid(TCheckGridId::HeightDiffs), 2);
    // Rows of a station no longer checked must not stay on the raw-data page.
    ResetRoundGrid(Grid(TCheckGridId::RoundData));
    // -1 means no set is shown, so RoundEditors and the raw-data edits do nothing until
    // ShowRoundData succeeds.
    shownRound_ = -1;
}

// ---- the check pipeline ---------------------------------------------------------

void TStationCheckSession::RunCheck(const std::vector<std::string>& lines, IDialogs& dialogs)
{
    // Cells of an earlier check would otherwise be converted against the new views.
    ClearResultGrids();
    // The views are emptied before reading, so task creation after a failed read finds no old
    // views.
    DirectionSets.clear();
    ZenithTargets.clear();
    DistanceTargets.clear();
    TstnSurveydata& data = state_.CheckStationData;
    data.clear();

    std::vector<std::string> points;
    TstnSurveydata read;
    const TstationReadResult result = LinesToStation(lines, points, read, false, StationFile);
    // When the reader fails without naming a line, no notice is given and the check continues on
    // empty data. Only the header is read, and hasStation_ stays false, which blocks WriteBack.
    hasStation_ = result.ok;
    PointNames.clear();
    if (result.ok) {
        PointNames = std::move(points);
        data = std::move(read);
    } else if (result.line > 0) {
        // A broken field: the reader names the line; nothing more is checked.
        dialogs.notice("", result.message);
        return;
    }
    StationHeader = TstnHeader{};
    ReadLeadingStationHeader(StationHeader, lines);

    // Field 12 of the header is taken as the station name.
    stationName_ = StationHeader[12].str();
    caption_ = StationFile.empty() ? "测站名:" + stationName_ : "测站文件:" + FileNameWithoutFolder(StationFile);

    // All three views are built from the same data with the same flag. Every grid location refers
    // to one of them, so they must stay as built until tasks are created.
    DirectionSets = BuildDirectionRounds(true, data);
    ZenithTargets = BuildZenithByTarget(true, data);
    DistanceTargets = BuildDistanceByTarget(true, data);

    const TStationCheckFindings findings = RunStationChecks(Limits, DirectionSets, ZenithTargets, DistanceTargets);
    ApplyStationFindings(data, DirectionSets, ZenithTargets, DistanceTargets, findings);

    if (!DirectionSets.empty()) {
        // -1 fills the 2C grid with every set.
        Show2CGrid(-1);
        FillTwoCBetweenSetsGrid();
        FillDirectionGrid();
    }
    if (!ZenithTargets.empty()) {
        // Each of the next two grids shows the entries' result fields as left by the
        // SetZenithResults call just before it, so each call must stay ahead of its own check and
        // fill.
        SetZenithResults(ZenithTargets, false);
        // The grids use 1 decimal for index errors, 5 for zenith angles and 4 for distances.
        FillTargetGrid(Grid(TCheckGridId::IndexErrors), 1, ZenithTargets,
                       CheckIndexErrors(Limits.indexErrorLimit, ZenithTargets));
        SetZenithResults(ZenithTargets, true);
        FillTargetGrid(Grid(TCheckGridId::Zeniths), 5, ZenithTargets,
                       CheckZenithBetweenRounds(Limits.zenBetweenSetsLimit, ZenithTargets));
    }
    if (!DistanceTargets.empty())
        FillTargetGrid(Grid(TCheckGridId::Distances), 4, DistanceTargets,
                       CheckDistancesBetweenRounds(Limits.distBetweenSetsLimit, DistanceTargets));
    FillReductionGrids();
    // The raw-data page opens on the first set; with no sets, the page keeps its empty grid and
    // shownRound_ stays -1.
    ShowRoundData(0);
}

void TStationCheckSession::Show2CGrid(int setIndex)
{
    TCheckGrid& grid = Grid(TCheckGridId::TwoCInSet);
    ResetToTitle(grid, 1);
    const TstnSurveydata& data = state_.CheckStationData;
    const int last = static_cast<int>(data.size()) - 1;
    const int from = setIndex < 0 ? 0 : setIndex;
    // Example: three sets and setIndex 5 give from 5 and to 2, so no row is added; setIndex -1
    // gives rows for sets 0 to 2.
    const int to = setIndex < 0 ? last : std::min(setIndex, last);
    for (int i = from; i <= to; ++i) {
        // Unlike the view grids, each location here takes the set's index in the station data as
        // its group and its position in that set as its member.
        const TDirSvy1Set set = BuildDirectionRound(i, true, data);
        const std::vector<std::string> outliers = CheckRound2C(Limits.twoCInSetLimit, set);
        const int row = grid.RowCount();
        grid.SetRowCount(row + 1);
        grid.SetText(0, row, IntText(i + 1));
        for (std::size_t j = 0; j < set.size(); ++j) {
            const Tdirsvyvalue& e = set[j];
            const int col = grid.TargetColumn(PointNameOfId(PointNames, e.id), e.id);
            const std::string pos = FloatToStrFmt(static_cast<double>(j), 0, 0);
            // The check reports outliers as position texts, so the position is compared as text;
            // an outlying cell gets StatusDiscarded.
            const bool outlier = std::find(outliers.begin(), outliers.end(), pos) != outliers.end();
            grid.PutEntry(col, row, FloatToStrFmt(TwoC(e.left, e.right), 12, 1),
                          TsvydataLocation{i, static_cast<std::int32_t>(j), outlier ? StatusDiscarded : StatusNormal});
        }
    }
}

void TStationCheckSession::FillDirectionViewGrid(TCheckGrid& grid, const TsvydataLocations& locations, bool reduced)
{
    ResetToTitle(grid, 1);
    for (std::size_t i = 0; i < DirectionSets.size(); ++i) {
        // Row 0 holds the title, so set i of the view goes to row i + 1 and the first column holds
        // its 1-based number.
        const int row = static_cast<int>(i) + 1;
        grid.SetRowCount(row + 1);
        grid.SetText(0, row, IntText(row));
        const TDirSvy1Set& set = DirectionSets[i];
        for (std::size_t j = 0; j < set.size(); ++j) {
            const Tdirsvyvalue& e = set[j];
            const int col = grid.TargetColumn(PointNameOfId(PointNames, e.id), e.id);
            const int gi = static_cast<int>(i);
            const int mj = static_cast<int>(j);
            // The reduced grid shows each entry's result (6 decimals), which FillDirectionGrid
            // fills just before this call; the other grid shows 2C from the faces.
            const std::string text = reduced ? FloatToStrFmt(e.result, 12, 6)
                                             : FloatToStrFmt(TwoC(e.left, e.right), 12, 1);
            grid.PutEntry(col, row, text,
                          TsvydataLocation{gi, mj, IsListed(locations, gi, mj) ? StatusOverLimit : StatusNormal});
        }
    }
}

void TStationCheckSession::FillTwoCBetweenSetsGrid()
{
    FillDirectionViewGrid(Grid(TCheckGridId::TwoCBetweenSets),
                          Check2CBetweenRounds(Limits.twoCBetweenSetsLimit, DirectionSets), false);
}

void TStationCheckSession::FillDirectionGrid()
{
    const TsvydataLocations locations = CheckDirectionsBetweenRounds(Limits.dirBetweenSetsLimit, DirectionSets);
    // After this call, the result fields hold each direction reduced to its set's own first entry,
    // and the Directions grid prints them.
    ReduceRoundsToZero(DirectionSets, -1);
    FillDirectionViewGrid(Grid(TCheckGridId::Directions), locations, true);
}

void TStationCheckSession::FillTargetGrid(TCheckGrid& grid, int decimals, const TZsvydatas& view,
                                          const TsvydataLocations& locations)
{
    ResetToTitle(grid, 2);
    for (std::size_t t = 0; t < view.size(); ++t) {
        const TZsvy1pnt& group = view[t];
        // The row count grows to the largest group, so row k + 1 holds the k-th occurrence of
        // every target.
        if (grid.RowCount() < static_cast<int>(group.size()) + 1)
            grid.SetRowCount(static_cast<int>(group.size()) + 1);
        for (std::size_t k = 0; k < group.size(); ++k) {
            const TZsvyvalue& e = group[k];
            const int col = grid.TargetColumn(PointNameOfId(PointNames, e.id), e.id);
            const int row = static_cast<int>(k) + 1;
            const int gt = static_cast<int>(t);
            const int mk = static_cast<int>(k);
            grid.SetText(0, row, IntText(row));
            grid.PutEntry(col, row, FloatToStrFmt(e.result, 12, decimals),
                          TsvydataLocation{gt, mk, IsListed(locations, gt, mk) ? StatusOverLimit : StatusNormal});
        }
    }
}

void TStationCheckSession::FillReductionGrids()
{
    const Tzdsvydatas view = BuildZenithDistanceByTarget(true, state_.CheckStationData);
    for (const bool height : {false, true}) {
        TCheckGrid& grid = Grid(height ? TCheckGridId::HeightDiffs : TCheckGridId::HorizDistances);
        ResetToTitle(grid, 2);
        // One column per target of the combined view plus the title column. Rows follow set
        // indexes, so a set missing for a target leaves its cell empty.
        grid.SetColCount(static_cast<int>(view.size()) + 1);
        for (std::size_t t = 0; t < view.size(); ++t) {
            const int col = static_cast<int>(t) + 1;
            for (std::size_t m = 0; m < view[t].size(); ++m) {
                const TZDvalue& v = view[t][m];
                if (m == 0)
                    grid.SetColumnTarget(col, PointNameOfId(PointNames, v.id), v.id);
                // Members with a negative set index are skipped, although the first member still
                // names the column.
                if (v.setIndex < 0)
                    continue;
                const int row = v.setIndex + 1;
                if (grid.RowCount() < row + 1)
                    grid.SetRowCount(row + 1);
                grid.SetText(0, row, IntText(row));
                grid.SetText(col, row, FloatToStrFmt(height ? v.heightDiff : v.horizDistance, 12, 4));
            }
        }
    }
}

// ---- the raw-data page ------------------------------------------------------------

bool TStationCheckSession::ShowRoundData(int setIndex)
{
    const Tgeneral1Set* set = SetAt(state_.CheckStationData, setIndex);
    // An out-of-range set changes neither the grid nor shownRound_.
    if (!set)
        return false;
    TCheckGrid& grid = Grid(TCheckGridId::RoundData);
    ResetRoundGrid(grid);
    // Two rows per target below the title: the left face at row 2k + 1 and the right face at 2k +
    // 2. The third target (k 2), for example, uses rows 5 and 6.
    grid.SetRowCount(2 * static_cast<int>(set->targets.size()) + 1);
    shownRound_ = setIndex;
    for (std::size_t k = 0; k < set->targets.size(); ++k) {
        const TgeneralSurvey& r = set->targets[k];
        const int left = 2 * static_cast<int>(k) + 1;
        const int right = left + 1;
        const int n = ReadingsPerFace(r);
        grid.SetText(0, left, PointNameOfId(PointNames, r.id));
        struct Kind {
            int col;
            int count;
            int first;
            int decimals;
            std::uint8_t status;
        };
        const Kind kinds[] = {{1, r.nH, 0, 6, r.statusH},
                              {2, r.nV, r.nH, 6, r.statusV},
                              {3, r.nS, r.nH + r.nV, 4, r.statusS}};
        for (const Kind& kd : kinds) {
            if (kd.count == 0)
                continue;
            grid.SetText(kd.col, left, FloatToStrFmt(ReadingAt(r, kd.first), 12, kd.decimals));
            // The right face's readings follow the left face's after n readings of the record.
            grid.SetText(kd.col, right, FloatToStrFmt(ReadingAt(r, n + kd.first), 12, kd.decimals));
            // A discarded kind is marked on the cells of both faces.
            if (kd.status == StatusDiscarded) {
                ToggleRemeasureMark(grid, kd.col, left, true);
                ToggleRemeasureMark(grid, kd.col, right, true);
            }
        }
        grid.SetText(4, left, FloatToStrFmt(TargetHeightOf(r), 12, 4));
        grid.SetText(5, left, r.prismLabel.str());
    }
    return true;
}

TRoundEditors TStationCheckSession::RoundEditors() const
{
    TRoundEditors e;
    const Tgeneral1Set* set = SetAt(state_.CheckStationData, shownRound_);
    if (!set)
        return e;
    e.setNumber = IntText(shownRound_ + 1);
    e.instHeight = FloatToStrFmt(set->instHeight, 12, 4);
    // Only StatusDiscarded is reported as discarded; any other status shows the set as kept.
    e.discarded = set->status == StatusDiscarded;
    return e;
}

bool TStationCheckSession::SetShownInstHeight(const std::string& text, std::string* refusal)
{
    Tgeneral1Set* set = SetAt(state_.CheckStationData, shownRound_);
    if (!set)
        return false;
    // Read as 0, letters would take the instrument height out of every height difference.
    if (!IsBlankOrNumberText(text)) {
        if (refusal)
            *refusal = "仪高必须是数字! 本测回仪高仍为" + FloatToStrFmt(set->instHeight, 12, 4);
        return false;
    }
    // Stored as a float, so the value is held in single precision from here on.
    set->instHeight = static_cast<float>(StrToFloatSafe(text));
    return true;
}

bool TStationCheckSession::SetShownRoundDiscarded(bool discarded, std::string* refusal)
{
    Tgeneral1Set* set = SetAt(state_.CheckStationData, shownRound_);
    if (!set)
        return false;
    // Only a take-back is checked. Discarding, or clearing a set that is not discarded, always
    // succeeds, and any status other than discarded becomes StatusNormal.
    if (!discarded && set->status == StatusDiscarded) {
        const std::string why = SetTakeBackRefusal(state_.CheckStationData, PointNames, shownRound_);
        if (!why.empty()) {
            if (refusal)
                *refusal = why;
            return false;
        }
    }
    set->status = discarded ? StatusDiscarded : StatusNormal;
    return true;
}

bool TStationCheckSession::DiscardObservation(int col, int row, bool discard, std::string* refusal)
{
    Tgeneral1Set* set = SetAt(state_.CheckStationData, shownRound_);
    if (!set || row < 1 || col < 1 || col > 3)
        return false;
    // Example: rows 3 and 4 both give k 1, the second target, matching the two face rows of
    // ShowRoundData.
    const std::size_t k = static_cast<std::size_t>(row - 1) / 2;
    if (k >= set->targets.size())
        return false;
    std::uint8_t& status = *KindStatus(set->targets[k], col);
    if (!discard && status == StatusDiscarded) {
        const std::string why = ObservationTakeBackRefusal(state_.CheckStationData, PointNames, shownRound_,
                                                           static_cast<int>(k), static_cast<std::uint8_t>(col));
        if (!why.empty()) {
            if (refusal)
                *refusal = why;
            return false;
        }
    }
    // The marks change only after the status does, and not at all when a take-back is refused.
    status = discard ? StatusDiscarded : StatusNormal;
    // Both faces' cells show the observation.
    TCheckGrid& grid = Grid(TCheckGridId::RoundData);
    const int left = 2 * static_cast<int>(k) + 1;
    ToggleRemeasureMark(grid, col, left, discard);
    ToggleRemeasureMark(grid, col, left + 1, discard);
    return true;
}

bool TStationCheckSession::ObservationDiscarded(int col, int row) const
{
    const Tgeneral1Set* set = SetAt(state_.CheckStationData, shownRound_);
    if (!set || row < 1 || col < 1 || col > 3)
        return false;
    const std::size_t k = static_cast<std::size_t>(row - 1) / 2;
    if (k >= set->targets.size())
        return false;
    return *KindStatus(set->targets[k], col) == StatusDiscarded;
}

// ---- marks, tasks and write-back ------------------------------------------------------

bool TStationCheckSession::ToggleMark(TCheckGridId grid, int col, int row, bool mark)
{
    return ToggleRemeasureMark(Grid(grid), col, row, mark);
}

void TStationCheckSession::WriteDirectionStatuses(const std::vector<TsvydataLocations>& lists)
{
    TsvydataLocations station;
    for (const TsvydataLocations& list : lists) {
        // View locations are converted to station sets and records before merging, because one
        // observation can appear in several grids.
        const TsvydataLocations s = DirectionLocationsToStation(DirectionSets, list);
        station.insert(station.end(), s.begin(), s.end());
    }
    ApplyObservationStatus(state_.CheckStationData, KindDirection, HighestPerObservation(station));
}

void TStationCheckSession::WriteTargetStatuses(const TZsvydatas& view, std::uint8_t kind,
                                               const std::vector<TsvydataLocations>& lists)
{
    TsvydataLocations station;
    for (const TsvydataLocations& list : lists) {
        const TsvydataLocations s = ZenithLocationsToStation(view, list);
        station.insert(station.end(), s.begin(), s.end());
    }
    ApplyObservationStatus(state_.CheckStationData, kind, HighestPerObservation(station));
}

int TStationCheckSession::CreateDirectionTasks(IDialogs& dialogs)
{
    const TsvydataLocations dirEntries = GridEntries(Grid(TCheckGridId::Directions));
    const TsvydataLocations twoCEntries = GridEntries(Grid(TCheckGridId::TwoCBetweenSets));
    TsvydataLocations dirFlagged;
    TsvydataLocations twoCFlagged;
    SplitByStatus(dirEntries, dirFlagged);
    SplitByStatus(twoCEntries, twoCFlagged);

    // Selection works on flagged locations only, while the statuses of every cell are written back
    // below.
    const twoarrayInt tasks = SelectDirectionRemeasure(DirectionSets, dirFlagged, twoCFlagged);
    // clearFirst is true, so each run replaces the previous direction tasks.
    const int n = MakeDirectionTasks(DirectionTasks, PointNames, true, tasks, state_.CheckStationData);
    if (n > 0)
        dialogs.notice("", "创建了" + IntText(n) + "个测回的方向观测任务到任务列表.");
    // Statuses are written even when no task was created.
    WriteDirectionStatuses({dirEntries, twoCEntries});
    return n;
}

int TStationCheckSession::CreateZenithDistanceTasks(IDialogs& dialogs)
{
    const TsvydataLocations indexEntries = GridEntries(Grid(TCheckGridId::IndexErrors));
    const TsvydataLocations zenithEntries = GridEntries(Grid(TCheckGridId::Zeniths));
    const TsvydataLocations distanceEntries = GridEntries(Grid(TCheckGridId::Distances));
    TsvydataLocations indexFlagged;
    TsvydataLocations zenithFlagged;
    TsvydataLocations distanceFlagged;
    SplitByStatus(indexEntries, indexFlagged);
    SplitByStatus(zenithEntries, zenithFlagged);
    SplitByStatus(distanceEntries, distanceFlagged);

    const twoarrayInt tasks =
        SelectZenithDistanceRemeasure(ZenithTargets, DistanceTargets, indexFlagged, zenithFlagged, distanceFlagged);
    const int n = MakeZenithDistanceTasks(ZenithDistanceTasks, PointNames, true, tasks, state_.CheckStationData);
    if (n > 0)
        dialogs.notice("", "创建了" + IntText(n) + "个测回的天顶距、斜距测量任务到任务列表.");
    // Index-error and zenith locations both refer to ZenithTargets, so they are converted through
    // that view and written together as zenith statuses.
    WriteTargetStatuses(ZenithTargets, KindZenith, {indexEntries, zenithEntries});
    WriteTargetStatuses(DistanceTargets, KindDistance, {distanceEntries});
    return n;
}

void TStationCheckSession::MergeCheckTasks()
{
    // Replaces the shared list rather than appending to it.
    state_.CheckTaskList = MergeTaskLists(DirectionTasks, ZenithDistanceTasks);
}

std::optional<std::vector<std::string>> TStationCheckSession::ShowCheckTasks() const
{
    if (state_.CheckTaskList.empty())
        return std::nullopt;
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < state_.CheckTaskList.size(); ++i) {
        // Each set starts with its 1-based number on its own line, followed by its header and
        // target lines.
        lines.push_back(IntText(static_cast<int>(i) + 1));
        const std::vector<std::string>& set = state_.CheckTaskList[i];
        lines.insert(lines.end(), set.begin(), set.end());
    }
    return lines;
}

std::optional<std::vector<std::string>> TStationCheckSession::ConfirmTasks(IDialogs& dialogs)
{
    // If the merged list comes out empty, ShowCheckTasks returns nullopt.
    state_.CheckTaskList.clear();
    CreateDirectionTasks(dialogs);
    CreateZenithDistanceTasks(dialogs);
    MergeCheckTasks();
    return ShowCheckTasks();
}

std::optional<std::vector<std::string>> TStationCheckSession::WriteBack() const
{
    // There is nothing to write when the last RunCheck did not read a station.
    if (!hasStation_)
        return std::nullopt;
    return StationToLines(PointNames, StationHeader, state_.CheckStationData);
}

void TStationCheckSession::SavedAs(const std::string& fileName)
{
    // caption_ becomes the bare file name, without the prefix that RunCheck puts before it.
    LastFolder = FolderOfFile(fileName);
    caption_ = FileNameWithoutFolder(fileName);
}
