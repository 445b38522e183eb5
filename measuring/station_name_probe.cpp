/*
 * Tests by experiment whether the files a run names after a station can be created where the run
 * will write. For the SURVEY folder and the day's backup folder, or the nearest existing folder
 * above each, it creates and removes a file of the run's longest name and of that name's save
 * temporary. A second attempt with a plain temporary name tells a fault of the name from a folder
 * that takes no file at all.
 */
#include "measuring/station_name_probe.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "foundation/date_time.h"
#include "foundation/file_replace.h"
#include "measuring/run_paths.h"
#include "measuring/station_name_rule.h"
#include "records/observation_records.h"

namespace rondavo {

namespace {

// Made new and removed again; a name already taken is one the folder holds, and that file
// is left alone.
bool MakeAndRemove(const std::string& folder, const std::string& name)
{
    const std::string path = InFolder(folder, name);
    if (path.empty()) return false;
    // O_EXCL makes sure an existing file is never opened or truncated. EEXIST counts as held,
    // since a file of that name evidently exists.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno == EEXIST;
    ::close(fd);
    ::unlink(path.c_str());
    return true;
}

}  // namespace

TNameProbe ProbeFileName(const std::string& folder, const std::string& name)
{
    // Only when the name fails is the plain name tried, to decide whether the name or the folder
    // is at fault.
    if (MakeAndRemove(folder, name)) return TNameProbe::Held;
    // A plain name of a save temporary's form: should it ever stay, a save clears it away.
    return MakeAndRemove(folder, ReplacementTempName("probe")) ? TNameProbe::NameRefused : TNameProbe::FolderRefused;
}

std::vector<std::string> ProbedFileNames(const std::string& stationName)
{
    const std::vector<std::string> names = RunFileNames(stationName);
    if (names.empty()) return {};
    // names is not empty here. On a tie of lengths the first longest name is taken.
    const std::string longest = *std::max_element(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return a.size() < b.size();
    });
    return {longest, ReplacementTempName(longest)};
}

std::string NearestExistingFolder(const std::string& path)
{
    std::error_code ec;
    for (std::filesystem::path p(path); !p.empty(); p = p.parent_path()) {
        if (std::filesystem::is_directory(p, ec)) return p.string();
        // At a root the parent is the path itself, so the loop stops there. A relative path ends
        // when parent_path becomes empty, and "" is returned.
        if (p == p.parent_path()) break;
    }
    return {};
}

std::string StationNameFolderRefusal(const std::string& projectDir, const std::string& stationName, double now)
{
    if (projectDir.empty()) return {};
    const std::vector<std::string> names = ProbedFileNames(stationName);
    std::vector<std::string> folders;
    for (const std::string& target :
         {ProjectSubFolder(projectDir, SurveyDirName),
          InFolder(ProjectSubFolder(projectDir, SurveyBackupDirName), DateStamp(now, true))}) {
        const std::string folder = NearestExistingFolder(target);
        // Both targets can fall back to the same existing folder, for example the project folder
        // when neither subfolder exists, so each folder is probed once.
        if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    }
    for (const std::string& folder : folders)
        for (const std::string& name : names)
            if (ProbeFileName(folder, name) == TNameProbe::NameRefused) return StationNameFolderRefuses;
    return {};
}

}  // namespace rondavo
