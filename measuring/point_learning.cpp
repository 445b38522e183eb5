/*
 * Fills the point-learning grid's direction, horizontal distance, height difference and zenith
 * columns for a station's targets, either by measuring at the instrument or from the project's
 * coordinate library. LearnGridToPoints turns the rows into local station coordinates, and
 * LearnFromGroups fits each library group onto them and writes the fitted points back as polar
 * values. ImportSetTargets brings a set's targets into the rows in task order, and AimAndMeasure
 * measures one row and then either relearns or turns the others. The Run wrappers read the grid
 * from the window, pass the rows through these functions and write the grid back. A row argument
 * is 1-based over the rows below the grid's title row, so it is rows[row - 1].
 */
#include "measuring/point_learning.h"

#include <cmath>
#include <utility>

#include "foundation/angles.h"
#include "foundation/number_text.h"
#include "foundation/plane_geometry.h"
#include "instrument/inst_params.h"
#include "instrument/theodolite_server.h"
#include "measuring/meas_run.h"
#include "measuring/run_paths.h"
#include "measuring/run_ui.h"
#include "measuring/task_list.h"
#include "platform/dialogs.h"

namespace rondavo {

using namespace ui_names;

namespace {

bool Filled(const std::string& text) { return !Trim(text).empty(); }

// A row counts as measured only when its trimmed source column equals LearnSourceMeasured, which
// MeasureLearnAngles writes.
bool IsMeasuredRow(const TLearnRow& row) { return Trim(row[LearnColSource]) == LearnSourceMeasured; }

bool IsManualRow(const TLearnRow& row) { return Trim(row[LearnColPrism]) == ManualPrismId; }

// Names are compared trimmed and upper-cased, so "a1 " and "A1" find the same row.
std::string RowName(const TLearnRow& row) { return UpperAscii(Trim(row[LearnColName])); }

// Index of the first row named name at or after from; -1 when none.
int FindRow(const TLearnRows& rows, const std::string& name, std::size_t from = 0)
{
    for (std::size_t i = from; i < rows.size(); ++i)
        if (RowName(rows[i]) == name) return static_cast<int>(i);
    return -1;
}

// The zenith angle of the line of sight over a horizontal distance and a height
// difference (instrument to prism), radians from the vertical.
double ZenithOf(double heightDiff, double horizDistance) { return DistAzimuth(heightDiff, horizDistance).y; }

std::string Metres(double value) { return FloatToStrFmt(value, 12, 3); }

}  // namespace

// The station is always the first point and is coded as measured here; each named row follows in
// grid order, and blank-named rows are dropped.
TLocalPoints LearnGridToPoints(const TLearnRows& rows, const std::string& stationName)
{
    TLocalPoints local;
    TKorviPoint station;
    station.name = UpperAscii(Trim(stationName));
    station.code = CodeMeasuredHere;
    local.points.push_back(station);

    for (const TLearnRow& row : rows) {
        if (!Filled(row[LearnColName])) continue;
        TKorviPoint p;
        p.name = RowName(row);
        const bool placed = Filled(row[LearnColDirection]) && Filled(row[LearnColHorizDistance]);
        if (placed) {
            // Polar to plane: a distance of 100 at direction 90 (DMS) gives X about 0 and Y 100; Z
            // takes the height difference column as it stands.
            const double d = StrToFloatSafe(row[LearnColHorizDistance]);
            const double az = DmsToRad(StrToFloatSafe(row[LearnColDirection]));
            p.X = d * std::cos(az);
            p.Y = d * std::sin(az);
            p.Z = StrToFloatSafe(row[LearnColHeightDiff]);
        }
        // A row without both plane coordinates would take part in the fit at the origin.
        if (placed && IsMeasuredRow(row)) {
            p.code = CodeMeasuredHere;
            // measured counts only rows that are both placed and measured; LearnFromGroups needs
            // at least one to fit a group onto.
            ++local.measured;
        }
        local.points.push_back(p);
    }
    return local;
}

int LearnFromGroups(TLearnRows& rows, const TSubNetCoords& groups, const std::string& stationName,
                    double instrumentHeight, bool onlyEmpty)
{
    const TLocalPoints local = LearnGridToPoints(rows, stationName);
    // Without a measured, placed row there is nothing to fit a library group onto, so no row
    // changes and 0 is returned.
    if (local.measured < 1) return 0;

    int learned = 0;
    for (const TSubNetCoord& group : groups) {
        // A group with one point or none is passed over.
        if (group.points.size() <= 1) continue;
        int count = 0;
        const TKorviPoints moved = TransformGroupToStation(count, local.points, group.points);
        std::size_t done = 1;  // the title row
        if (count > 0) {
            for (const TKorviPoint& p : moved) {
                const int r = FindRow(rows, p.name.str());
                if (r < 0) continue;
                TLearnRow& row = rows[static_cast<std::size_t>(r)];
                // Rows measured at the instrument or aimed by hand keep their values, but they
                // still count as settled.
                if (IsMeasuredRow(row) || IsManualRow(row)) {
                    ++done;
                    continue;
                }
                // With onlyEmpty, a row that already has a direction is left alone, and only
                // points whose code kind is 3 are written; neither case counts as settled, so a
                // later group may still fill the row.
                if ((onlyEmpty && Filled(row[LearnColDirection])) || KorviPointCodeKind(p) != 3) continue;
                const coor_2 polar = DistAzimuth(p.X, p.Y);
                // The height difference column takes p.Z, while the zenith uses the line of sight:
                // p.Z plus target height less instrument height, e.g. 2.000 + 1.500 - 1.600 =
                // 1.900.
                const double dh = p.Z + StrToFloatSafe(row[LearnColTargetHeight]) - instrumentHeight;
                row[LearnColDirection] = RadToDmsText(polar.y, 5);
                row[LearnColHorizDistance] = Metres(polar.x);
                row[LearnColHeightDiff] = Metres(p.Z);
                row[LearnColZenith] = RadToDmsText(ZenithOf(dh, polar.x), 5);
                ++done;
                ++learned;
            }
        }
        // done restarts at each group; once one group settles every grid row (rows plus the
        // title), the remaining groups are not tried.
        if (done == rows.size() + 1) break;
    }
    return learned;
}

int SelfLearnTargets(TLearnRows& rows, const TLearnSite& site, bool onlyEmpty, IDialogs* dialogs)
{
    const std::string path = InFolder(site.projectDir, CoordLibFileName);
    // Without a library file in the project folder, nothing is learned and nothing is said.
    if (!IsExistingFile(path)) return 0;
    std::string fault;
    const TSubNetCoords groups = ReadCoordLib(path, &fault);
    // A read fault is reported, but the groups that were read still take part.
    if (!fault.empty() && dialogs) dialogs->notice("", CoordLibUnreadableNotice + fault);
    return LearnFromGroups(rows, groups, site.stationName, site.instrumentHeight, onlyEmpty);
}

int LearnImportSetIndex(int currentSetIndex, int setCount, int taskPageSetNumber)
{
    // With no sets the result is -1, which ImportSetTargets treats as out of range.
    if (setCount <= 0) return -1;
    // After a finished run the run's index stands one past the last set.
    if (currentSetIndex >= 0 && currentSetIndex < setCount) return currentSetIndex;
    // Example: with three sets, an index of 3 after the run falls back to the task page's set
    // number, clamped by ClampedSetIndex.
    return ClampedSetIndex(taskPageSetNumber, setCount);
}

void ImportSetTargets(TLearnRows& rows, const TarrList& taskList, int setIndex, const TLearnSite& site,
                      IDialogs& dialogs)
{
    if (taskList.empty()) {
        dialogs.notice("", NoTaskNotice);
        return;
    }
    // An index outside the list changes nothing and gives no notice.
    if (setIndex < 0 || setIndex >= static_cast<int>(taskList.size())) return;
    const TTaskSet& set = taskList[static_cast<std::size_t>(setIndex)];

    // Blank-named rows are erased from the end backwards, so each erase leaves the indices still
    // to visit in place.
    for (std::size_t i = rows.size(); i-- > 0;)
        if (!Filled(rows[i][LearnColName])) rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i));

    std::vector<std::string> names;
    for (std::size_t k = 1; k < set.size(); ++k) {
        const std::vector<std::string> f = SplitTaskLine(set[k]);
        const std::string name = UpperAscii(Trim(f[0]));
        names.push_back(name);
        int r = FindRow(rows, name);
        if (r < 0) {
            rows.emplace_back();
            rows.back()[LearnColName] = name;
            r = static_cast<int>(rows.size()) - 1;
        }
        rows[static_cast<std::size_t>(r)][LearnColTargetHeight] = f[2];
        rows[static_cast<std::size_t>(r)][LearnColPrism] = f[3];
    }

    // Row i + 1 holds the set's i-th target: the run checks the rows by position.
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The search starts at i, so rows already placed are not disturbed; e.g. names B, A over
        // rows A, B: at i 0, B is found at 1 and swapped up.
        const int j = FindRow(rows, names[i], i);
        if (j > static_cast<int>(i)) std::swap(rows[static_cast<std::size_t>(j)], rows[i]);
    }

    int empty = 0;
    for (std::size_t i = 0; i < names.size() && i < rows.size(); ++i)
        if (!Filled(rows[i][LearnColDirection])) ++empty;
    // If any of the set's rows lacks a direction, the library is consulted with onlyEmpty false,
    // so every row that is neither measured nor manual takes its library values.
    if (empty > 0) SelfLearnTargets(rows, site, false, &dialogs);
}

bool MeasureLearnAngles(TTheodoliteServer& driver, TLearnRow& row, TLearnAngles& angles)
{
    // The reading and its reply in one hold: no other request may come between them.
    const TTheodoliteServer::TDriverOperation op(driver);
    // Without a hold, after a refused measurement, or with fewer than two reply values, the row is
    // left as it was and false is returned.
    if (!op || !driver.MeasureAngles() || driver.ReplyValues.size() < 2) return false;
    double hz = StrToFloatSafe(driver.ReplyValues[0]);
    double v = StrToFloatSafe(driver.ReplyValues[1]);
    if (v > Pi) {  // face right: the face-left reading of the same target
        // Example: hz 0.5 and v 4.5 become hz 0.5 + π ≈ 3.6416 and v 2π - 4.5 ≈ 1.7832.
        hz = Normalize2Pi(hz + Pi);
        v = TwoPi - v;
    }
    // Measured angles are written with precision argument 4; learned and turned values use 5.
    row[LearnColDirection] = RadToDmsText(hz, 4);
    row[LearnColZenith] = RadToDmsText(v, 4);
    // A string moved in, not the literal assigned: g++ 12 warns falsely (-Wrestrict) on that.
    row[LearnColSource] = std::string(LearnSourceMeasured);
    angles = TLearnAngles{hz, v};
    return true;
}

void ReorientLearnedDirections(TLearnRows& rows, int row, const std::string& oldDirection,
                               double instrumentHeight)
{
    // Outside the rows nothing changes, not even the zenith angles.
    if (row < 1 || row > static_cast<int>(rows.size())) return;
    const std::string& now = rows[static_cast<std::size_t>(row - 1)][LearnColDirection];
    // Only a filled direction that has changed turns the others: old 10 and new 12 (DMS) add 2
    // degrees to every other filled direction.
    if (Filled(oldDirection) && oldDirection != now) {
        const double delta = DmsToRad(StrToFloatSafe(now)) - DmsToRad(StrToFloatSafe(oldDirection));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            std::string& dir = rows[i][LearnColDirection];
            // A row without a direction has nothing to turn.
            if (static_cast<int>(i) == row - 1 || !Filled(dir)) continue;
            dir = RadToDmsText(DmsToRad(StrToFloatSafe(dir)) + delta, 5);
        }
    }
    // Every row with a positive distance then gets its zenith recomputed from height difference
    // plus target height less instrument height, as LearnFromGroups does.
    for (TLearnRow& r : rows) {
        const double d = StrToFloatSafe(r[LearnColHorizDistance]);
        if (!(d > 0.0)) continue;  // no distance: the zenith angle cannot be computed
        const double dh =
            StrToFloatSafe(r[LearnColHeightDiff]) + StrToFloatSafe(r[LearnColTargetHeight]) - instrumentHeight;
        r[LearnColZenith] = RadToDmsText(ZenithOf(dh, d), 5);
    }
}

TAimOutcome AimAndMeasure(TLearnRows& rows, int row, TTheodoliteServer* driver, const TLearnSite& site,
                          TAimSwitches switches, IDialogs& dialogs)
{
    TAimOutcome outcome;
    // Nothing to aim at: the outcome is returned as constructed, with no notice.
    if (rows.empty()) return outcome;
    if (row < 1 || row > static_cast<int>(rows.size())) {
        dialogs.notice("", SelectTargetNotice);
        return outcome;
    }
    if (!driver) return outcome;
    TLearnRow& target = rows[static_cast<std::size_t>(row - 1)];
    // A row whose prism is the manual id is aimed by hand and gets only angles; any other row
    // needs measure mode 2 with ATR on.
    const bool automatic = !IsManualRow(target);
    if (automatic) {
        if (driver->MeasureMode != 2) {
            dialogs.notice("", NoAutoModeNotice);
            return outcome;
        }
        if (!driver->GetAtrEnabled()) {
            dialogs.notice("", AtrOffNotice);
            return outcome;
        }
    }

    // The direction before measuring is kept so that ReorientLearnedDirections can turn the others
    // by the change.
    const std::string old = target[LearnColDirection];
    TLearnAngles angles;
    if (!MeasureLearnAngles(*driver, target, angles)) return outcome;
    outcome.measured = true;

    if (automatic) {
        // After fine aiming, the distance is taken in its own hold and the angles are read again,
        // so the stored values describe the fine-aimed line.
        driver->FineAim(LearnFineAimWindow, LearnFineAimWindow);
        const double d = [&] {
            const TTheodoliteServer::TDriverOperation op(*driver);
            return op && driver->MeasureDistanceOrAsk() ? driver->GetSlopeDistance(true) : 0.0;
        }();
        MeasureLearnAngles(*driver, target, angles);
        // A failed hold or measurement gives 0 and ends here too; the row then keeps its new
        // angles but gets no distance, and measured stays true.
        if (!(d > LearnShortestDistance)) {
            dialogs.notice("", target[LearnColName] + BadDistanceNotice);
            return outcome;
        }
        // Example: d 100 at v π/2 gives a horizontal distance of 100 and a height difference of
        // instrument height minus target height.
        target[LearnColHorizDistance] = Metres(d * std::sin(angles.v));
        target[LearnColHeightDiff] =
            Metres(d * std::cos(angles.v) + site.instrumentHeight - StrToFloatSafe(target[LearnColTargetHeight]));
    }

    // Only automatic rows relearn: without mirror turn, the library refills every row that is
    // neither measured nor manual; with it, the others turn by this row's change and the caller is
    // asked to clear the switch.
    if (switches.autoLearn && automatic) {
        if (!switches.mirrorTurn) {
            SelfLearnTargets(rows, site, false, &dialogs);
        } else {
            ReorientLearnedDirections(rows, row, old, site.instrumentHeight);
            outcome.clearMirrorTurn = true;
        }
    }
    return outcome;
}

TLearnRows ReadLearnGrid(IRunUi& ui)
{
    TLearnRows rows;
    // Row 0 is the title and is not read; grid row r becomes rows[r - 1].
    const int count = ui.RowCount(LearnGrid);
    for (int r = 1; r < count; ++r) {
        TLearnRow row;
        for (int c = 0; c < LearnColumnCount; ++c) row[c] = ui.Cell(LearnGrid, c, r);
        rows.push_back(std::move(row));
    }
    return rows;
}

void WriteLearnGrid(IRunUi& ui, const TLearnRows& rows)
{
    // The grid gets one row more than the rows, for the title.
    ui.SetRowCount(LearnGrid, static_cast<int>(rows.size()) + 1);
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (int c = 0; c < LearnColumnCount; ++c) ui.SetCell(LearnGrid, c, static_cast<int>(i) + 1, rows[i][c]);
}

void ImportRunSetTargets(TMeasRun& run)
{
    TRondavoState& s = run.State();
    IRunUi& ui = run.Ui();
    TLearnRows rows = ReadLearnGrid(ui);
    // The height the set just took, not a box the user may be retyping.
    const TLearnSite site{s.ProjectDir, s.StationName, StrToFloatSafe(run.Boxes.Taken(TRunBoxId::InstHeight))};
    // The run's set index is passed as it is; ImportSetTargets does nothing when the index is
    // outside the list.
    ImportSetTargets(rows, s.TaskList, s.Run.CurrentSetIndex, site, run.Dialogs());
    WriteLearnGrid(ui, rows);
    ui.FitColumn(LearnGrid, LearnColName);
}

void UpdateRunCoordinateLibrary(TMeasRun& run)
{
    const TRondavoState& s = run.State();
    // The library is updated only when DataSaved is 1.
    if (s.DataSaved != 1) return;
    const TCoordLibUpdate outcome = UpdateCoordinateLibrary(s.ProjectDir, s.CurrentStationFile, s.StationName);
    // The station file holds the run; only the library missed it, and the user must know.
    if (!outcome.unreadable.empty()) run.Dialogs().notice("", CoordLibUnreadableNotice + outcome.unreadable);
    if (!outcome.unwritten.empty()) run.Dialogs().notice("", CoordLibFailedNotice + outcome.unwritten);
}

}  // namespace rondavo
