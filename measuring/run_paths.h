#pragma once
// The one place where station names and the project folder become paths. A station name
// comes from typing, task files, station headers and SVYPARAMS.TXT; it enters a path only
// as a single file-name component, and an empty project folder never becomes a root path.

#include <string>

namespace rondavo {

// The station name as one file-name component; empty when it cannot be one (empty, ".",
// ".."). Separators and control characters are replaced. The name inside files stays as typed.
std::string StationFileComponent(const std::string& stationName);

// name (already a single component) inside folder; empty when the folder is empty.
std::string InFolder(const std::string& folder, const std::string& name);

// A named folder of the project (SURVEY, SVYBAK, TRAVNET); empty when no project is set.
std::string ProjectSubFolder(const std::string& projectDir, const std::string& sub);

// The name a save takes when name is taken: "." added when it holds no dot, then n.
std::string NumberedFileName(const std::string& name, long long n);

// A run's backup folder: n_<component>.
std::string RunFolderName(long long n, const std::string& component);

// A set backup in the run's folder: <component>.B<n>.
std::string SetBackupFileName(const std::string& component, long long n);

// The first free station data file in surveyFolder for a name that is already a component:
// the name itself, else NumberedFileName for n = 1, 2, ...
// ext, when not 0, adds "." + ext first. Empty when the folder or the name is empty.
std::string FreeStationFilePath(const std::string& surveyFolder, const std::string& component,
                                char ext = 0);

// True when path names an existing folder.
bool IsExistingFolder(const std::string& path);
bool IsExistingFile(const std::string& path);

}  // namespace rondavo
