#pragma once
// What the control network window "控制网数据" computes, without widgets: the store of
// the network text, the station lists, one station's block with distances and the angle
// between three of its points, the there-and-back table against the levelling limit, the
// closure of a hand-made loop or connecting traverse against the angular limit, and
// saving into the project's TRAVNET folder.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "network/plane_net_store.h"

// The boxes of the group "角距" that a lookup filled; a box whose points were not found
// keeps its text (no value here).
struct TangleDistanceTexts {
    std::optional<std::string> backDistance;  // station to backsight, 4 decimals
    std::optional<std::string> sideDistance;  // backsight to foresight, 4 decimals
    std::optional<std::string> foreDistance;  // station to foresight, 4 decimals
    std::optional<std::string> angle;         // backsight to foresight, d.mmss, 5 decimals
};

// The closure boxes and the verdict.
struct TclosureTexts {
    std::string fa;     // arcseconds, 2 decimals
    std::string limit;  // arcseconds, 1 decimal
    std::string fx;     // millimetres, 1 decimal
    std::string fy;
    std::string fh;
    bool within = false;  // |fa| < limit, unrounded
    double faSeconds = 0.0;
    double limitSeconds = 0.0;
};

inline constexpr char TravnetFolderName[] = "TRAVNET";
inline constexpr char LevellingKNotNumber[] = "往返高差较差的限差必须是数字!";

class TnetFormModel {
public:
    std::unique_ptr<TplaneNetAdjust> NetAdjust;  // of the whole text; the there-and-back table
    std::unique_ptr<TplaneNetAdjust> LoopNet;    // made by "？"; the closure
    std::string ProjectFolder;  // the project folder the window was opened for
    std::string ProjectDir;     // initial folder of the open and save dialogs

    // The project folder the window works for; also the dialogs' first folder.
    void SetProjectDir(const std::string& folder);

    // NetAdjust := a new store of a copy of the lines, distances and height differences
    // merged by pairs, parsed. A text whose head holds a number that is not one
    // (NetworkTextRefusal) gives an empty store and that notice: nothing is shown from it.
    std::string LoadNetworkText(const std::vector<std::string>& lines);
    // The station names of the text (ComboBox1, ComboBox2).
    static std::vector<std::string> FillStationCombos(const std::vector<std::string>& lines);
    // The first fields (before the first comma: a name may hold a blank) of the non-empty
    // lines of a station block, each name once (ASCII letters folded), in order.
    static std::vector<std::string> ListStationPoints(const std::vector<std::string>& block);
    // The block of the named station in the text (letter case counts).
    static std::vector<std::string> StationBlock(const std::vector<std::string>& lines,
                                                 const std::string& station);
    // Distances and the angle between the named points of a block, the station at the
    // origin and the directions taken as azimuths.
    static TangleDistanceTexts DistancesAndAngle(const std::vector<std::string>& block,
                                                 const std::string& backsight,
                                                 const std::string& station,
                                                 const std::string& foresight);

    // LevellingKNotNumber when k is not a number (blank too); else empty.
    static std::string LevellingKRefusal(const std::string& kText);
    // The title of the table's column 6: "高差" in distance mode, "距离" in height mode.
    static std::string ThereAndBackTitle(bool distanceMode);
    // The table rows (7 columns) from NetAdjust; a store without points is loaded from
    // memoLines first. k is the levelling factor of the height limit k·√D (mm, D in km).
    // No rows and a notice in refusal when the height mode's k is not a number (blank
    // too), or when the text loaded is refused.
    std::vector<std::vector<std::string>> ThereAndBackRows(bool distanceMode,
                                                           const std::string& kText,
                                                           const std::vector<std::string>& memoLines,
                                                           std::string* refusal = nullptr);

    // "二等" .. "五等" (items 0 to 3): the levelling factor k as the window shows it.
    static std::string LevellingGradeK(int item);
    // The plane grades (items 0 to 4) as grade codes: 2, 25, 3, 4, 5.
    static std::uint8_t PlaneGradeCode(int item);

    // LoopNet := a new store of the lines, parsed; returns its point names. A refused text
    // gives an empty store, no names and the notice in refusal.
    std::vector<std::string> MakeLoopNet(const std::vector<std::string>& lines,
                                         std::string* refusal = nullptr);
    // The loop list from the names (trimmed, empty ones skipped, upper-cased) and its
    // closure under the plane grade. Nothing when "？" has not made LoopNet, when fewer
    // than three names are listed, or when the store cannot close the list (a name that
    // is not a point of the network).
    std::optional<TclosureTexts> Closure(const std::vector<std::string>& loopNames,
                                         int gradeItem) const;

    // Before a save dialog: creates TRAVNET below the project folder when the folder is
    // set and exists (never a TRAVNET at the root for an empty folder); returns the
    // dialog's first folder (ProjectDir).
    std::string PrepareSave(bool createTravnet) const;
    // Writes the lines as they stand, CR LF after each; on success ProjectDir becomes the
    // file's folder. False when the file cannot be written.
    bool SaveLines(const std::string& path, const std::vector<std::string>& lines);
};
