#pragma once
// The working part of the station check window: it parses the window's station
// text into the check state's station, builds the observation views, runs the
// tolerance checks with the window's own copy of the settings record, fills the
// result grids with every value cell's status, edits the marks and the raw data,
// writes the cell statuses back into the station, makes the re-measure sets and
// writes the edited station back as station file text. The window shows the
// grids and forwards its events here; no widget is involved.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/value_types.h"
#include "platform/dialogs.h"
#include "records/check_grid.h"
#include "records/meas_limits.h"
#include "records/observation_records.h"
#include "records/station_check_state.h"

// The grids of the window.
enum class TCheckGridId {
    TwoCInSet,        // sgrd_2c1
    TwoCBetweenSets,  // sgrd_2c
    Directions,       // sgrd_dir
    IndexErrors,      // sgrd_Zi
    Zeniths,          // sgrd_Z
    Distances,        // sgrd_D
    HorizDistances,   // sgrd_plane
    HeightDiffs,      // sgrd_height
    RoundData,        // sgrd_Setdata
};
inline constexpr int CheckGridCount = 9;

// What the raw-data page's editors show for the set on the page.
struct TRoundEditors {
    std::string setNumber;   // Edit2, 1-based
    std::string instHeight;  // Edit1, 4 decimals
    bool discarded = false;  // CheckBox1
};

class TStationCheckSession {
public:
    // A new check starts with no re-measure sets left from an earlier one.
    explicit TStationCheckSession(TStationCheckState& state);

    TStationCheckState& State() noexcept { return state_; }
    const TStationCheckState& State() const noexcept { return state_; }

    // The window's fields.
    TMeasLimits Limits{};
    TstnHeader StationHeader{};
    std::vector<std::string> PointNames;
    std::string LastFolder;
    std::string StationFile;
    TDirsvydatas DirectionSets;
    TZsvydatas ZenithTargets;
    TZsvydatas DistanceTargets;
    TarrList DirectionTasks;
    TarrList ZenithDistanceTasks;

    TCheckGrid& Grid(TCheckGridId id) { return grids_[static_cast<int>(id)]; }
    const TCheckGrid& Grid(TCheckGridId id) const { return grids_[static_cast<int>(id)]; }

    // ---- the check pipeline ----

    // Parses the station text, checks it and fills every grid. A text without a
    // station gives an empty station without a message; a text the reader stops
    // on gives the reader's message and an empty station. Every result grid starts
    // again from its title cell.
    void RunCheck(const std::vector<std::string>& lines, IDialogs& dialogs);
    // True when the last RunCheck read a station from the text.
    bool HasStation() const noexcept { return hasStation_; }
    // The window caption and the station name box after RunCheck.
    const std::string& Caption() const noexcept { return caption_; }
    const std::string& StationNameText() const noexcept { return stationName_; }

    // Within-set 2C of one set (or all sets with -1) of the station.
    void Show2CGrid(int setIndex);
    void FillTwoCBetweenSetsGrid();
    void FillDirectionGrid();
    void FillTargetGrid(TCheckGrid& grid, int decimals, const TZsvydatas& view, const TsvydataLocations& locations);
    void FillReductionGrids();

    // ---- the raw-data page ----

    int RoundCount() const noexcept { return static_cast<int>(state_.CheckStationData.size()); }
    // Fills the raw-data grid for set i; false (nothing changed) outside the sets.
    bool ShowRoundData(int setIndex);
    // The set on the raw-data page; -1 before any was shown.
    int ShownRound() const noexcept { return shownRound_; }
    TRoundEditors RoundEditors() const;
    // Editing the set on the page; nothing when it does not exist. A height that is no
    // number is not taken: false, the set keeps its height and refusal says so (blank is a
    // height of 0).
    bool SetShownInstHeight(const std::string& text, std::string* refusal = nullptr);
    // False when nothing changed: no set is shown, or taking it back is refused (a reading
    // missing, or its weather never read: SetTakeBackRefusal), refusal then saying why.
    bool SetShownRoundDiscarded(bool discarded, std::string* refusal = nullptr);
    // Discards (or restores) the observation of the raw-data cell (col 1 direction,
    // 2 zenith angle, 3 slope distance) and marks its cells. False when the cell
    // names no observation, or when restoring it is refused (refusal says why).
    bool DiscardObservation(int col, int row, bool discard, std::string* refusal = nullptr);
    // True when the observation of the raw-data cell is discarded.
    bool ObservationDiscarded(int col, int row) const;

    // ---- marks, tasks and write-back ----

    bool ToggleMark(TCheckGridId grid, int col, int row, bool mark);

    int CreateDirectionTasks(IDialogs& dialogs);
    int CreateZenithDistanceTasks(IDialogs& dialogs);
    void MergeCheckTasks();
    // Memo2's new lines, or nothing when there are no re-measure sets.
    std::optional<std::vector<std::string>> ShowCheckTasks() const;
    // The confirmation: tasks rebuilt from the cells, statuses written into the
    // station, CheckTaskList merged. Returns ShowCheckTasks.
    std::optional<std::vector<std::string>> ConfirmTasks(IDialogs& dialogs);

    // The edited station as station file text; nothing when the last check read
    // no station, so the text of a broken file is not replaced.
    std::optional<std::vector<std::string>> WriteBack() const;

    void SetAddToCurrentSet(bool on) { state_.AddToCurrentSet = on ? 1 : 0; }

    // "另存": the folder and the caption after saving to fileName.
    void SavedAs(const std::string& fileName);

private:
    void ClearResultGrids();
    // Statuses of the collected cells, highest per observation, into the station.
    void WriteDirectionStatuses(const std::vector<TsvydataLocations>& lists);
    void WriteTargetStatuses(const TZsvydatas& view, std::uint8_t kind, const std::vector<TsvydataLocations>& lists);
    void FillDirectionViewGrid(TCheckGrid& grid, const TsvydataLocations& locations, bool reduced);

    TStationCheckState& state_;
    TCheckGrid grids_[CheckGridCount];
    bool hasStation_ = false;
    int shownRound_ = -1;
    std::string caption_;
    std::string stationName_;
};
