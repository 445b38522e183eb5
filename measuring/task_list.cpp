/*
 * Holds the task page's rules on plain rows and on the list of sets. These cover building a set's
 * header and lines from grid rows and reading them back, and keeping item 0 of the point list as
 * the station name with the targets after it. They also repair names, refuse prism heights that
 * are not numbers, and insert, replace, delete and step through sets by a 1-based current-set
 * number. BuildSetFromRows and RowsOfSet are a pair joined through SplitTaskLine. The set
 * operations turn the number into a 0-based index by clamping it to the list.
 */
#include "measuring/task_list.h"

#include <algorithm>

#include "foundation/array_helpers.h"
#include "foundation/field_split.h"
#include "foundation/field_text.h"
#include "foundation/number_text.h"
#include "measuring/name_text.h"

namespace rondavo {

std::vector<std::string> SplitTaskLine(const std::string& line)
{
    return SplitToList(line, DataFieldSeparator, 4);
}

std::string SetHeaderLine(const TTaskRows& rows)
{
    // Each count belongs to one position of the content code, and a row counts once for each of
    // the first three characters that reads above 0; later characters are not looked at. Example:
    // codes "110", "" (read as "100") and "101" give 3,1,1; a single row "100" gives one
    // direction, turned to 0, so "0,0,0".
    int counts[3] = {0, 0, 0};
    for (const TTaskRow& row : rows) {
        std::string c = Trim(row.content);
        if (c.empty()) c = "100";
        if (c.size() < 2) c = PadText(c, 3, '0', 3);
        for (int k = 0; k < 3; ++k) {
            const std::string digit = k < static_cast<int>(c.size()) ? c.substr(k, 1) : std::string();
            if (StrToFloatSafe(digit) > 0) ++counts[k];
        }
    }
    if (counts[0] < 2) counts[0] = 0;
    return IntText(counts[0]) + "," + IntText(counts[1]) + "," + IntText(counts[2]);
}

void SetStationPoint0(std::vector<std::string>& stationPoints, const std::string& stationName)
{
    if (stationPoints.empty()) {
        stationPoints.push_back(stationName);
        return;
    }
    if (!SameTextAscii(Trim(stationPoints[0]), Trim(stationName))) stationPoints[0] = stationName;
}

int IndexOfTargetPoint(const std::vector<std::string>& stationPoints, const std::string& name)
{
    const std::string wanted = Trim(name);
    // Starts at 1 so the station name in item 0 never matches as a target.
    for (std::size_t i = 1; i < stationPoints.size(); ++i)
        if (SameTextAscii(Trim(stationPoints[i]), wanted)) return static_cast<int>(i);
    return -1;
}

TTaskSet BuildSetFromRows(const TTaskRows& rows, const std::string& stationName,
                          std::vector<std::string>& stationPoints)
{
    // Set first so the target names appended below land after item 0.
    SetStationPoint0(stationPoints, stationName);
    TTaskSet set;
    set.reserve(rows.size() + 1);
    set.push_back(SetHeaderLine(rows));
    for (const TTaskRow& row : rows) {
        set.push_back(JoinList({RepairFieldText(row.name), RepairFieldText(row.content),
                                RepairFieldText(row.prismHeight), RepairFieldText(row.prismNumber)},
                               std::string(1, DataFieldSeparator)));
        // The point list gets the name as typed; the match ignores blanks at the ends and letter
        // case, so "A " after "a" adds nothing.
        if (IndexOfTargetPoint(stationPoints, row.name) < 0) stationPoints.push_back(row.name);
    }
    return set;
}

TTaskRows RowsOfSet(const TTaskSet& set)
{
    TTaskRows rows;
    for (std::size_t i = 1; i < set.size(); ++i) {
        const std::vector<std::string> f = SplitTaskLine(set[i]);
        rows.push_back(TTaskRow{f[0], f[1], f[2], f[3]});
    }
    return rows;
}

std::string EditorContentCode(bool direction, bool zenithDistance, const std::string& countText)
{
    std::string n = countText;
    // A count below 1, or one that is not a number, becomes "0". Examples: on, on, "3" give "113";
    // on, off, "3" give "100".
    if (StrToFloatSafe(n) < 1) n = "0";
    std::string code = direction ? "1" : "0";
    code += zenithDistance ? "1" : "0";
    code += zenithDistance ? n : std::string("0");
    return code;
}

TContentEditors EditorsOfContent(const std::string& content)
{
    TContentEditors e;
    e.direction = content.size() > 0 && content[0] == '1';
    e.zenithDistance = content.size() > 1 && content[1] == '1';
    e.count = content.size() > 2 ? content.substr(2, 1) : std::string();
    return e;
}

std::vector<std::string> ValidateTargetNames(TTaskRows& rows, const std::string& stationName)
{
    std::vector<std::string> notices;
    std::vector<std::string> seen;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string r = IntText(static_cast<long long>(i) + 1);
        std::string& name = rows[i].name;
        bool repaired = false;
        name = RepairNameText(name, &repaired);
        if (repaired) notices.push_back(r + "行点名含有逗号、冒号或换行，自动改为\r" + name);
        if (name.empty()) {
            name = "T_" + r;
            notices.push_back(r + "行点名为空，自动填写为\r" + name);
        }
        // Each clash appends "-1" and adds its own notice: a third "A" finds "A-1" taken and
        // becomes "A-1-1".
        while (IndexOfText(seen, name, false) >= 0) {
            name += "-1";
            notices.push_back(r + "行点名有重复，自动填写为\r" + name);
        }
        seen.push_back(name);
        // A clash with the station name is only reported; the name stays as it is.
        if (SameTextAscii(Trim(name), Trim(stationName))) notices.push_back(r + "行点名与测站名重复，请修改!");
        std::string& prism = rows[i].prismNumber;
        prism = RepairFieldText(prism, &repaired);
        if (repaired) notices.push_back(r + "行镜号含有逗号或换行，自动改为\r" + prism);
    }
    return notices;
}

std::string PrismHeightRefusal(const TTaskRows& rows)
{
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (!IsBlankOrNumberText(rows[i].prismHeight))
            return IntText(static_cast<long long>(i) + 1) + "行棱镜高必须是数字!";
    return {};
}

std::string SetPrismHeightRefusal(const TTaskSet& set, int setIndex)
{
    const std::string row = PrismHeightRefusal(RowsOfSet(set));
    return row.empty() ? row : "第" + IntText(static_cast<long long>(setIndex) + 1) + "测回" + row;
}

std::string TaskListPrismHeightRefusal(const TarrList& list)
{
    for (std::size_t k = 0; k < list.size(); ++k) {
        std::string refusal = SetPrismHeightRefusal(list[k], static_cast<int>(k));
        if (!refusal.empty()) return refusal;
    }
    return {};
}

int NextPrismItem(int itemCount, int selectedIndex)
{
    if (itemCount <= 0) return -1;
    if (selectedIndex < 0) return 0;
    return std::min(selectedIndex + 1, itemCount - 1);
}

int ClampedSetIndex(int currentNumber, int count)
{
    if (count <= 0) return -1;
    return std::clamp(currentNumber - 1, 0, count - 1);
}

int InsertSetAfterCurrent(TarrList& list, int currentNumber, TTaskSet set)
{
    const int before = static_cast<int>(list.size());
    // A number left past the end (a task file opened, the list cleared) inserts after the last.
    int cur = std::clamp(currentNumber - 1, -1, before - 1);
    list.emplace_back();
    if (list.size() == 1) cur = -1;
    const auto pos = list.begin() + (cur + 1);
    // The empty set appended above is rotated from the end to pos, which moves the sets from pos
    // on one place back; it is then filled.
    std::rotate(pos, list.end() - 1, list.end());
    *pos = std::move(set);
    return cur + 1;
}

bool ReplaceCurrentSet(TarrList& list, int currentNumber, TTaskSet set)
{
    const int cur = ClampedSetIndex(currentNumber, static_cast<int>(list.size()));
    if (cur < 0) return false;
    list[cur] = std::move(set);
    return true;
}

std::optional<int> DeleteCurrentSet(TarrList& list, int currentNumber)
{
    if (list.empty()) return std::nullopt;
    // k is the 1-based number of the deleted set. Afterwards the set that moved into its place is
    // shown, or the new last set when the last one went. Example: three sets and number 3 leave
    // two and return 1; deleting the only set returns -1.
    int k = ClampedSetIndex(currentNumber, static_cast<int>(list.size())) + 1;
    list.erase(list.begin() + (k - 1));
    const int n = static_cast<int>(list.size());
    if (n < k) k = n;
    return k - 1;
}

int StepSetIndex(int currentNumber, int count, bool up)
{
    if (count <= 0) return -1;
    return CycleStep(currentNumber - 1, 0, count - 1, up);
}

int CurrentSetNumberFor(int index)
{
    // Both index 0 and -1 (an empty list) show as number 1.
    return index < 1 ? 1 : index + 1;
}

std::string SetCountLabelText(int setCount)
{
    return "/" + IntText(setCount) + "个测回";
}

std::string CurrentSetLabelText(int currentNumber)
{
    return "当前第" + IntText(currentNumber);
}

bool IsSupplementarySet(int currentNumber, int setCountBeforeCheck)
{
    // With no set count before the check, no set is supplementary.
    return setCountBeforeCheck > 0 && currentNumber > setCountBeforeCheck;
}

}  // namespace rondavo
