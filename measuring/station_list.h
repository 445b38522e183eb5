#pragma once
// The data page's station file list: the regular files of the project's SURVEY folder,
// sorted by name, without set-aside ('_') and temporary ('~') files unless all are shown,
// optionally ordered by the time of their last set (latest first).

#include <string>
#include <vector>

namespace rondavo {

// The extension with its dot (from the last '.' of the name), or "" when there is none.
std::string FileExtension(const std::string& fileName);

// An extension ending in '_' (set aside) or '~' (temporary).
bool IsHiddenStationFile(const std::string& fileName);

// The names of the regular files of folder, sorted by name (byte order). A save's
// temporary (IsReplacementTempName) is never one: it holds no station, or only part of one.
std::vector<std::string> ListRegularFiles(const std::string& folder);

// The date and time of the file's last set (the date of its start, the time of its end);
// the zero date for a file without sets, one that cannot be read, and unreadable times.
double LastSetTime(const std::string& file);

// Orders names by their times, latest first, by the exchange sort of the foundation (its
// tie order included).
std::vector<std::string> OrderByTime(const std::vector<std::string>& names, const std::vector<double>& times);

// The list FillStationList shows.
std::vector<std::string> StationFileList(const std::string& surveyFolder, bool showAll, bool byTime);

// The number of distinct station names (file names cut before their first '.', letter
// case ignored).
int DistinctStationCount(const std::vector<std::string>& fileNames);

// prefix + distinct stations + "/" + number of files ("测站数3/5").
std::string CountLabelText(const std::string& prefix, const std::vector<std::string>& fileNames);

}  // namespace rondavo
