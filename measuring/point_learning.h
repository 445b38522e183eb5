#pragma once
// Point learning: the learned direction, zenith angle and horizontal distance of every
// target in the instrument's current orientation, kept in the learning grid SGRD_learnpnt,
// from which the automatic mode makes its first aim at each target. Rows are learned by
// aiming and measuring, by fitting a station group of the coordinate library onto the
// rows measured here (self-learning), and the targets of a set come in by import.
//
// The rules work on the grid's data rows as plain values (TLearnRows); the learning page
// and the run move them from and to the grid.
//
// For the measuring run: ImportRunSetTargets is the set-start step of the automatic mode
// (TRunSteps::ImportSetTargets) and UpdateRunCoordinateLibrary the end step after the
// station file was written (TRunSteps::UpdateCoordinateLibrary); UpdateCoordinateLibrary
// of coord_lib.h takes the written file itself.

#include <array>
#include <string>
#include <vector>

#include "foundation/value_types.h"
#include "measuring/coord_lib.h"
#include "measuring/main_state.h"
#include "measuring/meas_grid.h"

class IDialogs;
class TTheodoliteServer;

namespace rondavo {

class IRunUi;
class TMeasRun;

// Columns of SGRD_learnpnt besides those of meas_grid.h.
inline constexpr int LearnColSource = 3;        // "1": measured by aim-and-measure
inline constexpr int LearnColTargetHeight = 6;  // prism height from the set
inline constexpr int LearnColPrism = 7;         // prism number; "=" aimed by hand
inline constexpr int LearnColumnCount = 8;

inline constexpr char LearnSourceMeasured[] = "1";

inline constexpr char NoTaskNotice[] = "还没有建立测回任务!";
inline constexpr char SelectTargetNotice[] = "请先选择目标点再测量";
inline constexpr char NoAutoModeNotice[] = "仪器不支持自动测量,请先设置仪器!";
inline constexpr char AtrOffNotice[] = "自动照准开关没有打开，请先打开!";
// Follows the target's name.
inline constexpr char BadDistanceNotice[] = " 方向的测量距离有误!\r\n请重新测量。";

// Fine-aiming window of aim-and-measure, radians in Hz and in V.
inline constexpr double LearnFineAimWindow = 0.08;
// A slope distance not above this is no reading of the prism.
inline constexpr double LearnShortestDistance = 0.1;

// One data row of the grid; grid row r (r >= 1) is rows[r - 1].
struct TLearnRow {
    std::array<std::string, LearnColumnCount> cells;

    std::string& operator[](int col) { return cells[static_cast<std::size_t>(col)]; }
    const std::string& operator[](int col) const { return cells[static_cast<std::size_t>(col)]; }
    friend bool operator==(const TLearnRow&, const TLearnRow&) = default;
};
using TLearnRows = std::vector<TLearnRow>;

// What learning takes from the station page and the project.
struct TLearnSite {
    std::string projectDir;         // where COORDLIB.TXT lies
    std::string stationName;        // the station as the local point 0 is named
    double instrumentHeight = 0.0;  // Edit2 "仪高(m)"
};

// The local points of the set-up: the station (upper case) at the origin with code 88,
// then one point per row with a name, code 88 for a measured row whose direction and
// distance give both plane coordinates (Z the height difference), else code 0. measured
// counts the rows of code 88.
struct TLocalPoints {
    TKorviPoints points;
    int measured = 0;
};
TLocalPoints LearnGridToPoints(const TLearnRows& rows, const std::string& stationName);

// Self-learning from groups already read: each group of more than one point, in order, is
// fitted onto the local points; rows that are neither measured nor aimed by hand (and,
// with onlyEmpty, have no direction yet) take direction, zenith angle, distance and height
// difference from the transformed points. Stops after the group that left every row
// measured, manual or learned. Returns the number of rows learned.
int LearnFromGroups(TLearnRows& rows, const TSubNetCoords& groups, const std::string& stationName,
                    double instrumentHeight, bool onlyEmpty);

// LearnFromGroups with the project's COORDLIB.TXT; nothing when it does not exist or no
// row is measured. A point line of the library that holds no number is learned from
// nowhere (ReadCoordLib); with dialogs given, the user is told its file and line
// (CoordLibUnreadableNotice before them), so that a row left without a direction is
// explained.
int SelfLearnTargets(TLearnRows& rows, const TLearnSite& site, bool onlyEmpty, IDialogs* dialogs = nullptr);

// The set that "导入方向点" imports: the run's current set while it names one, else the
// task page's current set (1-based); -1 when the list is empty.
int LearnImportSetIndex(int currentSetIndex, int setCount, int taskPageSetNumber);

// Brings the targets of TaskList[setIndex] into the rows in set order (rows of other
// targets follow them), with their prism heights and numbers; rows without a name are
// dropped first. When a target of the set has no direction yet, self-learns every row.
// An empty task list gives the notice; an index outside the list changes nothing.
void ImportSetTargets(TLearnRows& rows, const TarrList& taskList, int setIndex, const TLearnSite& site,
                      IDialogs& dialogs);

// The instrument measures the angles; the face-left values (face right turned over) go
// into the row's direction and zenith as d.mmss, the row becomes measured. Hz and V in
// radians. False, with the row unchanged, when the instrument gave no angles.
struct TLearnAngles {
    double hz = 0.0;
    double v = 0.0;
};
bool MeasureLearnAngles(TTheodoliteServer& driver, TLearnRow& row, TLearnAngles& angles);

// After the direction of row (1-based) changed from oldDirection (d.mmss text): every
// other row holding a direction turns by the same angle, and the zenith angle is computed
// again from distance and height difference on every row that holds a distance.
void ReorientLearnedDirections(TLearnRows& rows, int row, const std::string& oldDirection,
                               double instrumentHeight);

struct TAimSwitches {
    bool autoLearn = true;    // CheckBox17 "自动学习"
    bool mirrorTurn = false;  // CheckBox16 "仪镜变换"
};
struct TAimOutcome {
    bool measured = false;         // the row holds new angles
    bool clearMirrorTurn = false;  // CheckBox16 is to be unchecked
};

// Aim-and-measure of the selected row (1-based; 0 none). A prism target is fine-aimed and
// its distance measured, which needs the automatic mode and target recognition on; then
// the row is learned from, by self-learning or by turning all directions.
TAimOutcome AimAndMeasure(TLearnRows& rows, int row, TTheodoliteServer* driver, const TLearnSite& site,
                          TAimSwitches switches, IDialogs& dialogs);

// ---- the grid through the run's window interface (UI thread)

TLearnRows ReadLearnGrid(IRunUi& ui);
// The grid keeps its title row and gets exactly these rows.
void WriteLearnGrid(IRunUi& ui, const TLearnRows& rows);

// The run's set-start step in the automatic mode: the current set's targets into the grid.
void ImportRunSetTargets(TMeasRun& run);
// The run's end step: the library takes the station file this run wrote. Nothing when the
// last write failed (DataSaved 0), so an older file never comes in as the newest group.
// A library that could not be written is told (CoordLibFailedNotice and its path), as is
// one that is there but could not be read and so was kept (CoordLibUnreadableNotice).
void UpdateRunCoordinateLibrary(TMeasRun& run);
inline constexpr char CoordLibFailedNotice[] = "保存坐标库失败！\r";
inline constexpr char CoordLibUnreadableNotice[] = "读取坐标库失败！\r";

}  // namespace rondavo
