/*
 * Turns the station name and task list into the lines of a task file and back, picks a free
 * automatic file name in the task folder, and loads or writes such a file for the main window's
 * state. Loading reads the lines, parses them into sets and checks their prism heights. Only after
 * all of that does it replace the task list, station name and point list, so a failure at any step
 * leaves the state as it was. Writing takes the given path, or asks for one through the save
 * dialog when that path or its folder is unusable.
 */
#include "measuring/task_file.h"

#include <filesystem>

#include "foundation/field_split.h"
#include "foundation/number_text.h"
#include "measuring/name_text.h"
#include "measuring/run_paths.h"
#include "measuring/task_list.h"
#include "platform/dialogs.h"

namespace rondavo {

std::vector<std::string> TaskFileLines(const std::string& stationName, const TarrList& sets)
{
    // Example: station "S1" and two sets give "S1", "1", the first set's lines, "2", then the
    // second set's lines.
    std::vector<std::string> lines;
    lines.push_back(stationName);
    for (std::size_t i = 0; i < sets.size(); ++i) {
        lines.push_back(IntText(static_cast<long long>(i) + 1));
        lines.insert(lines.end(), sets[i].begin(), sets[i].end());
    }
    return lines;
}

std::optional<TTaskFileContent> ParseTaskFileLines(const std::vector<std::string>& lines)
{
    if (lines.empty()) return std::nullopt;
    TTaskFileContent content;
    content.stationName = CutUtf8(lines[0], 255);
    std::vector<std::string> block;
    // A block is kept only with more than one line, a header and at least one target, so a set
    // written with its header alone is dropped on reading; blank lines close a block as well.
    auto closeBlock = [&] {
        if (block.size() > 1) content.sets.push_back(block);
        block.clear();
    };
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].find(',') != std::string::npos)
            block.push_back(lines[i]);
        else
            closeBlock();
    }
    closeBlock();
    return content;
}

std::string TaskFileName(const std::string& base, long long k)
{
    return k == 0 ? base + ".tsk" : base + ".tk" + IntText(k);
}

std::string FreeTaskFilePath(const std::string& taskDir, const std::string& stationName)
{
    const std::string base = StationFileComponent(stationName);
    if (taskDir.empty() || base.empty()) return {};
    std::error_code ec;
    std::string name = InFolder(taskDir, TaskFileName(base, 0));
    // exists with an error code answers false when the check itself fails, so such a name counts
    // as free. Example: S1.tsk and S1.tk1 taken give S1.tk2.
    for (long long k = 1; std::filesystem::exists(name, ec); ++k) name = InFolder(taskDir, TaskFileName(base, k));
    return name;
}

std::string StationNameFromText(const std::string& text, bool* repaired)
{
    return CutUtf8(RepairNameText(text, repaired), 255);
}

void SetStationName(TRondavoState& state, const std::string& text, std::string* notice)
{
    bool repaired = false;
    state.StationName = StationNameFromText(text, &repaired);
    // Without a repair the notice is set to empty rather than left as it was.
    if (notice) *notice = repaired ? "测站名含有逗号、冒号或换行，自动改为\r" + state.StationName : std::string();
}

bool LoadTaskFile(TRondavoState& state, const std::string& fileName, std::string* notice)
{
    if (notice) notice->clear();
    if (!IsExistingFile(fileName)) return false;
    const TFileLines read = ReadLinesFile(fileName);
    if (read.state == TFileRead::Unreadable) {
        if (notice) *notice = TaskFileUnreadableNotice + fileName;
        return false;
    }
    const std::optional<TTaskFileContent> content = ParseTaskFileLines(read.lines);
    if (!content) return false;
    // What the task page refuses when typed is refused here too: the list, the station
    // name and the file stay as they are.
    const std::string refusal = TaskListPrismHeightRefusal(content->sets);
    if (!refusal.empty()) {
        if (notice) *notice = TaskFileRefusalNotice(refusal, fileName);
        return false;
    }
    state.TaskList = content->sets;
    // Runs only after every check has passed; it also overwrites notice, leaving it empty unless
    // the name was repaired.
    SetStationName(state, content->stationName, notice);
    if (state.SetRecords.empty()) {
        state.StationPoints.assign(1, state.StationName);
    } else {
        SetStationPoint0(state.StationPoints, state.StationName);
    }
    return true;
}

std::string TaskFileRefusalNotice(const std::string& refusal, const std::string& fileName)
{
    return "任务文件" + refusal + "\r" + fileName;
}

std::string WriteTaskFile(const TRondavoState& state, IDialogs& dialogs, const std::string& name,
                          std::string* failedPath)
{
    if (failedPath) failedPath->clear();
    std::string path = name;
    const std::string folder = std::filesystem::path(path).parent_path().string();
    if (path.empty() || !IsExistingFolder(folder)) {
        std::string chosen;
        // A cancelled dialog or an empty choice returns empty with failedPath left cleared, which
        // tells a cancel apart from a failed write.
        if (!dialogs.saveFile("保存当前任务", "", state.ProjectDir, chosen) || chosen.empty()) return {};
        path = chosen;
    }
    if (!WriteLinesFile(path, TaskFileLines(state.StationName, state.TaskList))) {
        if (failedPath) *failedPath = path;
        return {};
    }
    return path;
}

std::string SaveTaskFile(const TRondavoState& state, IDialogs& dialogs, std::string* failedPath)
{
    // When FreeTaskFilePath is empty (no task folder, or a station name that is no file-name
    // component), WriteTaskFile falls back to the save dialog.
    return WriteTaskFile(state, dialogs, FreeTaskFilePath(state.TaskDir, state.StationName), failedPath);
}

}  // namespace rondavo
