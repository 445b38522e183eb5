/*
 * Works out where a path lies relative to the project's special folders and makes the path page's
 * few changes on disk. ProjectFolderOf cuts a path before its first special part.
 * NonEmptyPathParts feeds the SURVEY and SVYBAK tests and the station name read from a run folder.
 * The create, remove and delete calls use std::filesystem with error codes, so each failure comes
 * back as false. RestoreStationFile takes the station from the run folder's name, rebuilds the
 * station lines from that folder's backups and writes them as a new station file, naming through
 * its out-strings what could not be written or read.
 */
#include "measuring/project_folder.h"

#include <filesystem>
#include <system_error>

#include "foundation/field_split.h"
#include "foundation/number_text.h"
#include "foundation/paths.h"
#include "measuring/name_text.h"
#include "measuring/run_paths.h"
#include "measuring/station_save.h"
#include "records/backup_restore.h"
#include "records/observation_records.h"
#include "records/station_file_writer.h"

namespace fs = std::filesystem;

namespace rondavo {

bool IsSpecialFolderName(const std::string& part)
{
    return SameTextAscii(part, SurveyDirName) || SameTextAscii(part, SurveyBackupDirName) ||
           SameTextAscii(part, NetworkDirName);
}

// The separator is chosen once: any backslash wins, so a path that mixes both is split only at
// '\'. Example: "D:\proj\SURVEY\a.txt" splits into D:, proj, SURVEY, a.txt; the first special part
// is at k = 2, so the result is "D:\proj".
std::string ProjectFolderOf(const std::string& path)
{
    char sep = 0;
    if (path.find('\\') != std::string::npos)
        sep = '\\';
    else if (path.find('/') != std::string::npos)
        sep = '/';
    if (sep == 0) return path;
    const std::vector<std::string> parts = SplitToList(path, sep);
    if (parts.size() < 2) return path;
    std::size_t k = 0;
    while (k < parts.size() && !IsSpecialFolderName(parts[k])) ++k;
    // k equal to the part count means there is no special part. k below 2 means the special part
    // is first or second, as in "C:\SURVEY" (k = 1); both return the path whole.
    if (k == parts.size() || k < 2) return path;
    std::string result = parts[0];
    for (std::size_t i = 1; i < k; ++i) result += sep + parts[i];
    return result;
}

// Doubled, leading and trailing separators give no empty parts, so "\a\\b\" yields just a and b.
std::vector<std::string> NonEmptyPathParts(const std::string& path)
{
    std::vector<std::string> parts;
    std::string part;
    for (const char c : path) {
        if (c == '/' || c == '\\') {
            // The clear after the move is needed because the moved-from string's content is
            // unspecified; without it the next part could start with leftover text.
            if (!part.empty()) parts.push_back(std::move(part));
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(std::move(part));
    return parts;
}

bool IsSurveyFolderPath(const std::string& path)
{
    const std::vector<std::string> parts = NonEmptyPathParts(path);
    // Because empty parts are dropped, a trailing separator ("P\SURVEY\") still counts as a SURVEY
    // folder.
    return !parts.empty() && SameTextAscii(parts.back(), SurveyDirName);
}

bool IsRunBackupFolderPath(const std::string& path)
{
    const std::vector<std::string> parts = NonEmptyPathParts(path);
    // A run backup folder sits at SVYBAK\<day>\<run>, so SVYBAK must be the third part from the
    // end, as in "P\SVYBAK\day\3_A".
    return parts.size() >= 3 && SameTextAscii(parts[parts.size() - 3], SurveyBackupDirName);
}

bool ContinueOffered(bool surveyFolder, int selectedFiles)
{
    return surveyFolder && selectedFiles == 1;
}

std::string NewFolderPath(const std::string& parent, const std::string& typed)
{
    if (parent.empty()) return {};
    const std::string name = Trim(typed);
    // One plain name only: the safe component must be the text itself, so a separator or a
    // control character refuses the name instead of quietly changing it.
    if (name.empty() || SafeFileNameComponent(name) != name) return {};
    return JoinPath(parent, name, "");
}

bool CreateNamedFolder(const std::string& parent, const std::string& typed)
{
    const std::string path = NewFolderPath(parent, typed);
    // The parent must already exist. create_directory gives false for a folder that is already
    // there, so an existing name fails as well.
    if (path.empty() || !IsExistingFolder(parent)) return false;
    std::error_code ec;
    return fs::create_directory(path, ec) && !ec;
}

bool RemoveEmptyFolder(const std::string& folder)
{
    std::error_code ec;
    // The symlink test comes first because is_directory follows links; a link to a folder is
    // therefore refused rather than emptied through. Any error from is_empty also refuses.
    if (folder.empty() || fs::is_symlink(folder, ec) || !fs::is_directory(folder, ec)) return false;
    if (!fs::is_empty(folder, ec) || ec) return false;
    return fs::remove(folder, ec) && !ec;
}

bool DeleteRegularFile(const std::string& file)
{
    std::error_code ec;
    if (file.empty()) return false;
    // symlink_status does not follow the link, so a link is removed itself and its target is left
    // alone. A folder fails the test and is refused.
    const fs::file_status st = fs::symlink_status(file, ec);
    if (ec || !(fs::is_regular_file(st) || fs::is_symlink(st))) return false;
    return fs::remove(file, ec) && !ec;
}

std::string DeleteFileQuestion(const std::string& file)
{
    return "真的要删除文件吗? 请谨慎操作，删除后无法恢复喔！\r\n" + file;
}

// Only the last non-empty part is used, and only the text after its first '_'. A name such as "3_"
// yields an empty station, which the restore treats as nothing to restore.
std::string StationOfRunFolder(const std::string& runFolder)
{
    const std::vector<std::string> parts = NonEmptyPathParts(runFolder);
    if (parts.empty()) return {};
    const std::string& own = parts.back();
    const std::size_t at = own.find('_');
    return at == std::string::npos ? std::string() : own.substr(at + 1);
}

std::string RestoreStationFile(TRondavoState& state, const std::string& runFolder,
                               const std::string& stationEdit, double now, std::string* unwritten,
                               std::string* unreadable)
{
    if (unwritten) unwritten->clear();
    if (unreadable) unreadable->clear();
    const std::string station = StationOfRunFolder(runFolder);
    // The station must also give a usable file-name component, or no path could be built for the
    // rebuilt file.
    if (station.empty() || StationFileComponent(station).empty()) return {};
    TstationReadResult read;
    const std::vector<std::string> lines = RestoreStationFromBackup(runFolder, &read, unreadable);
    // An empty restore must not leave an empty numbered station file behind. A backup the
    // reader stops on is named with its line, never taken for nothing to restore.
    if (lines.empty()) {
        if (unreadable && unreadable->empty() && !read.ok) *unreadable = read.message;
        return {};
    }
    // When no path can be built, unwritten names the station instead of a file, because there is
    // no file name to report.
    const std::string path = StationFilePath(state, 0, station, stationEdit, now);
    if (path.empty() || !SaveStationLines(path, lines)) {
        if (unwritten) *unwritten = path.empty() ? station : path;
        return {};
    }
    return path;
}

}  // namespace rondavo
