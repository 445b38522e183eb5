#pragma once
// The project folder and the path page's folder and file rules: which folder a path
// belongs to, what the selected folder is (a SURVEY folder, a run backup folder), and the
// few changes the page makes on disk. The special folder names are compared without
// letter case, but paths are kept and opened exactly as they are.

#include <string>
#include <vector>

#include "measuring/main_state.h"

namespace rondavo {

// True when part is "SURVEY", "SVYBAK" or "TRAVNET", letter case ignored.
bool IsSpecialFolderName(const std::string& part);

// The project folder that a path lies in: with '\' (else '/') as separator, the parts
// before the first special folder name joined again. The path unchanged when it has no
// separator, no special part, or the special part is the first or second part.
std::string ProjectFolderOf(const std::string& path);

// The non-empty parts of a path, split at '\' and '/'.
std::vector<std::string> NonEmptyPathParts(const std::string& path);

// The selected folder is a SURVEY folder (its last part).
bool IsSurveyFolderPath(const std::string& path);
// The selected folder is a run folder inside a date folder of SVYBAK.
bool IsRunBackupFolderPath(const std::string& path);

// "续测" is offered for exactly one selected file of a SURVEY folder.
bool ContinueOffered(bool surveyFolder, int selectedFiles);

// The folder a typed name makes inside parent; empty when the text is not one plain folder
// name (blank, ".", "..", a separator, a control character) or parent is empty.
std::string NewFolderPath(const std::string& parent, const std::string& typed);
// Creates that folder; false when the name is refused or the folder cannot be made (also
// when it exists already).
bool CreateNamedFolder(const std::string& parent, const std::string& typed);

// Removes the folder only when it is empty; never anything below it.
bool RemoveEmptyFolder(const std::string& folder);
// Deletes the file only when it is a regular file (or a link); never a folder.
bool DeleteRegularFile(const std::string& file);

// The confirmation text of "删除文件".
std::string DeleteFileQuestion(const std::string& file);

// "备复": the station file rebuilt from the run folder's backups, written as a new station
// file of the station named after the folder's first '_'. Nothing is written when the
// backups give no station, nor when one of them cannot be read. The path written, or
// empty; then unwritten, when given, names the file that could not be written, and
// unreadable the backup that could not be read, or the reader's message naming the
// backup and the line it stopped on (both empty when the backups gave nothing to write).
std::string RestoreStationFile(TRondavoState& state, const std::string& runFolder,
                               const std::string& stationEdit, double now, std::string* unwritten = nullptr,
                               std::string* unreadable = nullptr);

// The notices of "备复".
inline constexpr char RestoredNotice[] = "已从备份恢复测站文件:\r\n";
inline constexpr char RestoreFailedNotice[] = "测站文件保存失败:\r\n";
inline constexpr char RestoreUnreadableNotice[] = "读取备份文件失败:\r\n";
inline constexpr char NothingToRestoreNotice[] = "该目录中没有可恢复的测站备份数据!";

// The station name a run folder carries ("3_STN_A" gives "STN_A"); empty without '_'.
std::string StationOfRunFolder(const std::string& runFolder);

}  // namespace rondavo
