#pragma once
// Task files: the station name, then for every set its number alone on a line followed by
// the set's lines. Set lines hold a comma and number lines none, so a reader needs no
// counts: a line without a comma closes the block in hand.

#include <optional>
#include <string>
#include <vector>

#include "foundation/value_types.h"
#include "measuring/main_state.h"

class IDialogs;

namespace rondavo {

std::vector<std::string> TaskFileLines(const std::string& stationName, const TarrList& sets);

struct TTaskFileContent {
    std::string stationName;  // line 1, at most 255 bytes
    TarrList sets;            // blocks of a header and at least one target
};

// Nothing for a file without lines (opening it changes nothing).
std::optional<TTaskFileContent> ParseTaskFileLines(const std::vector<std::string>& lines);

// <base>.tsk for k 0, else <base>.tk<k>.
std::string TaskFileName(const std::string& base, long long k);

// The automatic task file of a run in taskDir: TaskFileName for the first k from 0 on
// whose name is not taken. Empty when the folder is empty or the station name cannot be one
// file-name component.
std::string FreeTaskFilePath(const std::string& taskDir, const std::string& stationName);

// ---- the operations of the main window on its state ----

// The station name as the station-name setter takes it: cut to 255 bytes, with ',' ':' and
// line breaks repaired (then true in repaired).
std::string StationNameFromText(const std::string& text, bool* repaired = nullptr);

// StationNameFromText into the state. notice (when given) receives the text to show when
// it repaired.
void SetStationName(TRondavoState& state, const std::string& text, std::string* notice = nullptr);

// Replaces the task list, the station name and item 0 of the point list from the file. The
// other point names are dropped only while no set records exist, since recorded target ids
// point at them. False when the file is missing or has no lines (nothing changes); a file
// that is there but cannot be read changes nothing either, and notice then says so; so does
// a file with a prism height the task page would refuse (TaskListPrismHeightRefusal), told
// by TaskFileRefusalNotice.
bool LoadTaskFile(TRondavoState& state, const std::string& fileName, std::string* notice = nullptr);
inline constexpr char TaskFileUnreadableNotice[] = "读取任务文件失败！\r";
// "任务文件第1测回2行棱镜高必须是数字!", then the file's path.
std::string TaskFileRefusalNotice(const std::string& refusal, const std::string& fileName);

// Writes the task list; asks for a file name (save dialog in the project folder) when name is
// empty or its folder does not exist. Returns the path written; empty when cancelled, or
// when the file could not be written (then failedPath, when given, names it).
std::string WriteTaskFile(const TRondavoState& state, IDialogs& dialogs, const std::string& name,
                          std::string* failedPath = nullptr);

// The run's automatic task file in TaskDir under the first free name.
std::string SaveTaskFile(const TRondavoState& state, IDialogs& dialogs, std::string* failedPath = nullptr);

}  // namespace rondavo
