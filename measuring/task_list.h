#pragma once
// The task list: one string list per set, line 0 the set header "nDir,nZen,nDist", every
// further line one target "name,content,prism height,prism number". The task page edits it
// one set at a time; this file holds the rules on plain rows so that they run without a
// screen.

#include <optional>
#include <string>
#include <vector>

#include "foundation/value_types.h"

namespace rondavo {

using TTaskSet = std::vector<std::string>;

// One data row of the task grid: columns 0 to 3.
struct TTaskRow {
    std::string name;
    std::string content;
    std::string prismHeight;
    std::string prismNumber;

    friend bool operator==(const TTaskRow&, const TTaskRow&) = default;
};
using TTaskRows = std::vector<TTaskRow>;

// A target line split at commas into at least four fields.
std::vector<std::string> SplitTaskLine(const std::string& line);

// The header line of a set of these rows: every content code counts with an empty code
// as "100" and a one-character code padded with '0'; fewer than two directions give 0.
std::string SetHeaderLine(const TTaskRows& rows);

// Item 0 of the point list becomes the station name: added to an empty list, replaced when
// its trimmed text differs without letter case. Never inserted, so recorded target ids
// keep pointing at their names.
void SetStationPoint0(std::vector<std::string>& stationPoints, const std::string& stationName);

// Index of name among the target names (items 1..N), letter case ignored; -1 when absent.
int IndexOfTargetPoint(const std::vector<std::string>& stationPoints, const std::string& name);

// The set built from the grid's rows; every target name not yet in the point list is added.
// Each field joins its line with ',' and line breaks as '_', so the line reads back as the
// four fields it was built from.
TTaskSet BuildSetFromRows(const TTaskRows& rows, const std::string& stationName,
                          std::vector<std::string>& stationPoints);

// The rows that showing the set puts into the grid.
TTaskRows RowsOfSet(const TTaskSet& set);

// Content code from the row editors: direction, zenith-and-distance, then the distance count
// (the count text when zenith-and-distance is on and reads 1 or more, else "0").
std::string EditorContentCode(bool direction, bool zenithDistance, const std::string& countText);

// The editors' state taken from a content code.
struct TContentEditors {
    bool direction = false;
    bool zenithDistance = false;
    std::string count;
};
TContentEditors EditorsOfContent(const std::string& content);

// Repairs empty, repeated and unusable names in place and returns the notices to show, in
// order; a prism number holding ',' or a line break, which would shift its line, is repaired
// too (RepairFieldText, as the prism ids of instParam.txt are). Grid row numbers are 1-based
// (row 1 is rows[0]).
std::vector<std::string> ValidateTargetNames(TTaskRows& rows, const std::string& stationName);

// The notice for the first row whose prism height is neither blank nor a number
// ("2行棱镜高必须是数字!"), or empty: read as 0, or as "1.5" of "1.5a", it would put a wrong
// height into every reduced distance of the target.
std::string PrismHeightRefusal(const TTaskRows& rows);
// The same for the set at setIndex (0 on) of a list, naming it ("第2测回3行棱镜高必须是数字!"),
// and for the first such set of a whole list.
std::string SetPrismHeightRefusal(const TTaskSet& set, int setIndex);
std::string TaskListPrismHeightRefusal(const TarrList& list);

// The prism item for a row appended by "+": the item after the selected one, the last staying
// the last; the first with no selection. -1 when there are no items.
int NextPrismItem(int itemCount, int selectedIndex);

// ---- sets of the list and the current-set number (1-based, as the task page holds it) ----

// The current set number as a valid 0-based index of a list of count sets; -1 when empty.
int ClampedSetIndex(int currentNumber, int count);

// Inserts set after the current set; returns the index of the new set (the new current set).
int InsertSetAfterCurrent(TarrList& list, int currentNumber, TTaskSet set);

// Replaces the current set; false (nothing changed) when the list holds no set.
bool ReplaceCurrentSet(TarrList& list, int currentNumber, TTaskSet set);

// Deletes the current set; returns the index to show afterwards (-1 when no set is left),
// or nothing when the list was empty.
std::optional<int> DeleteCurrentSet(TarrList& list, int currentNumber);

// The index to show after stepping back or forth with wrap-around; -1 for an empty list.
int StepSetIndex(int currentNumber, int count, bool up);

// The number the current-set label holds for a shown index (1 for an index below 1).
int CurrentSetNumberFor(int index);

std::string SetCountLabelText(int setCount);        // "/3个测回"
std::string CurrentSetLabelText(int currentNumber); // "当前第2"

// True when the current set was appended by the last run's limit check (label drawn red).
bool IsSupplementarySet(int currentNumber, int setCountBeforeCheck);

}  // namespace rondavo
