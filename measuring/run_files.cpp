/*
 * Keeps the run's files on disk. Each run gets a numbered folder inside a dated folder of SVYBAK
 * plus a history line, each set gets a numbered backup file in that folder, and SaveManualCopy
 * writes a ".M" copy of the station file. CreateBackup sets TaskDir and clears SetBackups;
 * BackupInstrumentInfo and BackupSet then write into that folder. UpdateSetBackupStatuses later
 * rewrites the status fields of those backups from SetRecords. New names are found by counting up
 * until a path is free, so existing files are not reused.
 */
#include "measuring/run_files.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string_view>

#include "foundation/date_time.h"
#include "foundation/field_split.h"
#include "foundation/number_text.h"
#include "measuring/meas_grid.h"
#include "measuring/meas_run.h"
#include "measuring/name_text.h"
#include "measuring/run_paths.h"
#include "measuring/station_save.h"
#include "measuring/task_file.h"
#include "records/station_file_writer.h"

namespace rondavo {

using namespace ui_names;
namespace fs = std::filesystem;

namespace {

bool Exists(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::exists(path, ec);
}

}  // namespace

// A station name that gives no file-name component falls back to the date stamp, so file and
// folder names always carry a station part.
std::string StationComponent(const std::string& stationName, double now)
{
    const std::string component = StationFileComponent(stationName);
    return component.empty() ? DateStamp(now, true) : component;
}

// Numbering starts after the history's line count and skips any folder already on disk. Example:
// with 2 history lines and folder 3 present, the run gets number 4.
std::string FreeRunFolderName(const std::string& dayFolder, std::size_t historyLines, const std::string& component)
{
    long long n = static_cast<long long>(historyLines) + 1;
    while (Exists(InFolder(dayFolder, RunFolderName(n, component)))) ++n;
    return RunFolderName(n, component);
}

std::string BackupHistoryLine(const std::string& runFolderName, double now)
{
    return runFolderName + "," + TimeText(now);
}

// Counts from 1 up to the first free name. An empty task folder or component gives an empty path,
// and BackupSet then writes nothing.
std::string FreeSetBackupPath(const std::string& taskDir, const std::string& component)
{
    if (taskDir.empty() || component.empty()) return {};
    for (long long n = 1;; ++n) {
        const std::string path = InFolder(taskDir, SetBackupFileName(component, n));
        if (!Exists(path)) return path;
    }
}

// The backup holds the first station line without its first character, then only the point lines,
// which begin at index 4 of StationToLines' output, and then the set's round lines.
std::vector<std::string> SetBackupLines(const std::vector<std::string>& stationPoints, const Tgeneral1Set& set,
                                        int setIndex)
{
    // The station line and the point list exactly as the station file writes them.
    const std::vector<std::string> head = StationToLines(stationPoints, TstnHeader{}, {});
    // The first point is the station, so it is not counted as a target. Five targets go on each
    // point line, and at least one line is kept: 7 targets give (7 + 4) / 5 = 2 lines, and 0
    // targets give 1.
    const std::size_t targets = stationPoints.size() > 1 ? stationPoints.size() - 1 : 0;
    const std::size_t pointLines = std::max<std::size_t>(1, (targets + 4) / 5);
    std::vector<std::string> lines;
    lines.push_back(head[0].substr(1));
    lines.insert(lines.end(), head.begin() + 4, head.begin() + 4 + static_cast<std::ptrdiff_t>(pointLines));
    for (std::string& l : RoundToLines(set, setIndex)) lines.push_back(std::move(l));
    return lines;
}

namespace {

// The text after a line's first field; none for a line of one field.
std::optional<std::string_view> AfterFirstField(std::string_view line)
{
    const std::size_t comma = line.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    return line.substr(comma + 1);
}

}  // namespace

bool TakeRecordStatuses(std::vector<std::string>& lines, const Tgeneral1Set& set)
{
    // Line 0 is the station name, which may itself begin with '='.
    if (lines.empty()) return false;
    const auto mark = std::find_if(lines.begin() + 1, lines.end(), [](const std::string& l) { return !l.empty() && l[0] == '='; });
    if (mark == lines.end() || mark + 1 == lines.end()) return false;
    std::vector<std::string> fields = SplitToList(*(mark + 1), ',');
    if (fields.empty()) return false;
    fields[0] = IntText(set.status);
    *(mark + 1) = JoinList(fields, ",");
    // A status is the first field of its line. A line of the block that the record writes
    // with the same readings takes the record's status; any other line stays as written.
    const std::vector<std::string> now = RoundToLines(set, 0);
    const auto block = mark + 2;
    // Lines from index 2 of the record's output pair with the lines after that header only when
    // the counts match exactly. Otherwise they stay as written, and only the header's status was
    // updated.
    if (static_cast<std::size_t>(lines.end() - block) + 2 != now.size()) return true;
    for (std::size_t i = 2; i < now.size(); ++i) {
        std::string& line = *(block + static_cast<std::ptrdiff_t>(i - 2));
        const std::optional<std::string_view> written = AfterFirstField(line);
        // Everything after the first field is compared, so a line is replaced only when the status
        // alone differs, for example "0,12.3456,…" becoming "2,12.3456,…".
        if (written && written == AfterFirstField(now[i])) line = now[i];
    }
    return true;
}

// With no project folder set, the program folder is taken once and shown, so later calls find
// ProjectDir already set.
std::string RunProjectDir(TMeasRun& run)
{
    TRondavoState& s = run.State();
    if (s.ProjectDir.empty() && !s.ProgramDir.empty()) {
        s.ProjectDir = s.ProgramDir;
        run.Ui().ShowProjectDir(s.ProjectDir);
    }
    return s.ProjectDir;
}

void CreateBackup(TMeasRun& run)
{
    TRondavoState& s = run.State();
    const double now = run.Clock().now();
    const std::string day = InFolder(ProjectSubFolder(RunProjectDir(run), SurveyBackupDirName), DateStamp(now, true));
    std::error_code ec;
    if (!day.empty()) fs::create_directories(day, ec);

    const std::string historyPath = InFolder(day, BackupHistoryFileName);
    TFileLines read = ReadLinesFile(historyPath);
    std::vector<std::string>& history = read.lines;
    // The count is taken before this run's line is added, so the first run of a day gets number 1.
    const std::string name = FreeRunFolderName(day, history.size(), StationComponent(s.StationName, now));
    const std::string folder = InFolder(day, name);
    const bool made = !folder.empty() && fs::create_directory(folder, ec) && !ec;
    if (!made) run.Dialogs().notice("", BackupFailedNotice);
    s.TaskDir = folder;
    // Clearing SetBackups means later status updates touch only this run's backups.
    s.SetBackups.clear();
    if (day.empty()) return;
    if (read.state == TFileRead::Unreadable) {
        // Written from nothing, the history would lose the day's earlier runs.
        run.Dialogs().notice("", HistoryUnreadableNotice + historyPath);
        return;
    }
    history.push_back(BackupHistoryLine(name, now));
    WriteLinesFile(historyPath, history);
}

void BackupInstrumentInfo(TMeasRun& run)
{
    const std::string& dir = run.State().TaskDir;
    if (dir.empty()) return;
    WriteLinesFile(InFolder(dir, BackupStationFileName), StationHeaderToLines(run.StationHeader()));
}

void BackupSet(TMeasRun& run)
{
    TRondavoState& s = run.State();
    const Tgeneral1Set* set = run.CurrentSet();
    if (!set) return;
    // The backup is tied to the last entry of SetRecords, so the current set's record must already
    // have been appended when this runs.
    const std::string path = FreeSetBackupPath(s.TaskDir, StationComponent(s.StationName, run.Clock().now()));
    // A backup that cannot be written is not reported; the station file still follows.
    if (!path.empty() && WriteLinesFile(path, SetBackupLines(s.StationPoints, *set, run.Control().CurrentSetIndex)))
        s.SetBackups.push_back({static_cast<int>(s.SetRecords.size()) - 1, path});
}

void UpdateSetBackupStatuses(TRondavoState& state)
{
    // Backups whose record index is out of range, or whose file cannot be read, are skipped.
    for (const TSetBackupFile& backup : state.SetBackups) {
        if (backup.record < 0 || backup.record >= static_cast<int>(state.SetRecords.size())) continue;
        TFileLines read = ReadLinesFile(backup.path);
        if (read.state != TFileRead::Read) continue;
        std::vector<std::string> lines = read.lines;
        if (!TakeRecordStatuses(lines, state.SetRecords[static_cast<std::size_t>(backup.record)])) continue;
        // Written only when the status changed: the other backups keep their files untouched.
        if (lines != read.lines) WriteLinesFile(backup.path, lines);
    }
}

void DiscardCurrentSet(TMeasRun& run)
{
    if (Tgeneral1Set* set = run.CurrentSet()) set->status = StatusDiscarded;
    // The backups are rewritten after the status change, so the set's backup file also carries the
    // discarded status.
    UpdateSetBackupStatuses(run.State());
}

void AutoStationName(TMeasRun& run)
{
    TRondavoState& s = run.State();
    IRunUi& ui = run.Ui();
    // Fallback order: the name already set, then the station box, then the first station point,
    // and finally "STN_" plus a time stamp. Whichever is chosen is shown in the box.
    if (s.StationName.empty()) SetStationName(s, Trim(ui.Text(StationBox)));
    if (s.StationName.empty() && !s.StationPoints.empty()) SetStationName(s, Trim(s.StationPoints[0]));
    if (s.StationName.empty()) s.StationName = "STN_" + TimeStamp(run.Clock().now());
    ui.SetText(StationBox, s.StationName);
}

void FinishRun(TMeasRun& run)
{
    IRunUi& ui = run.Ui();
    // Keeps only the title row of the measuring grid.
    ui.SetRowCount(MeasGrid, 1);
    ui.SetText(StartButton, run_text::Start);
    ui.SetText("Label12", "观测目标点");
    ui.SetText("Label30", "/");
    ui.SetText("Label1", "");
    ui.SetText("Label31", "");
    ui.SetText(StatusButton, run_text::Ready);
    ui.SetVisible(ControlPanel, false);
    ui.SetCaption("导线测量");
    // The station check belongs to the user again: a later check of the current station
    // takes its re-measure sets and edited station.
    ui.SetTag("Button15", 0);
    run.Dialogs().notice("", RunFinishedNotice);
}

bool SaveManualCopy(TRondavoState& state, const TstnHeader& header, bool* changedProject)
{
    if (changedProject) *changedProject = false;
    std::string base;
    if (IsExistingFile(state.CheckedStationFile)) {
        base = state.CheckedStationFile;
    } else {
        if (state.ProjectDir.empty() && !state.ProgramDir.empty()) {
            state.ProjectDir = state.ProgramDir;
            if (changedProject) *changedProject = true;
        }
        const std::string survey = ProjectSubFolder(state.ProjectDir, SurveyDirName);
        std::error_code ec;
        if (!survey.empty()) fs::create_directories(survey, ec);
        base = InFolder(survey, StationFileComponent(state.StationName));
        if (StationFileComponent(state.StationName).empty()) base.clear();
    }
    if (base.empty()) return false;
    // When the file name's extension contains 'M', the extension is cut off so that a copy of
    // "A.M2" becomes "A.M" and not "A.M2.M". An extension without 'M', as in "A.txt", is kept and
    // gives "A.txt.M".
    const std::string file = fs::path(base).filename().string();
    const std::size_t dot = file.rfind('.');
    if (dot != std::string::npos && file.find('M', dot) != std::string::npos)
        base.resize(base.size() - (file.size() - dot));

    const std::string target = base + ".M";
    // An existing copy is first moved to the first free "<name>.M<n>". Example: with A.M and A.M1
    // both present, it becomes A.M2.
    if (Exists(target)) {
        std::string older;
        for (long long n = 1;; ++n) {
            older = target + IntText(n);
            if (!Exists(older)) break;
        }
        std::error_code ec;
        fs::rename(target, older, ec);  // keeps the file's time
        // When rename fails, the file is copied with its write time carried over, and the original
        // is removed only if the copy succeeded.
        if (ec) {
            std::error_code copyError;
            const auto time = fs::last_write_time(target, copyError);
            if (fs::copy_file(target, older, copyError)) {
                fs::last_write_time(older, time, copyError);
                fs::remove(target, copyError);
            }
        }
    }
    if (!SaveStationLines(target, StationToLines(state.StationPoints, header, state.SetRecords))) return false;
    // CurrentStationFile changes only after the copy was saved.
    state.CurrentStationFile = target;
    return true;
}

}  // namespace rondavo
