/*
 * Builds the station file list for a survey folder. The folder's regular files are listed by name,
 * names whose extension ends in '_' or '~' are dropped unless all are shown, and on request the
 * list is reordered by the time of each file's last set, read from the file's contents. The count
 * label gives the distinct station names and the number of files.
 */
#include "measuring/station_list.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "foundation/field_split.h"
#include "foundation/file_replace.h"
#include "foundation/number_text.h"
#include "foundation/paths.h"
#include "foundation/sorting.h"
#include "measuring/name_text.h"
#include "records/station_times.h"

namespace fs = std::filesystem;

namespace rondavo {

std::string FileExtension(const std::string& fileName)
{
    const std::size_t slash = fileName.find_last_of("/\\");
    const std::size_t dot = fileName.rfind('.');
    // A dot before the last slash belongs to a folder: "dir.x/ST1" gives "", and "ST1.txt" gives
    // ".txt".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return fileName.substr(dot);
}

bool IsHiddenStationFile(const std::string& fileName)
{
    const std::string ext = FileExtension(fileName);
    return !ext.empty() && (ext.back() == '_' || ext.back() == '~');
}

std::vector<std::string> ListRegularFiles(const std::string& folder)
{
    std::vector<std::string> names;
    if (folder.empty()) return names;
    for (const std::string& name : ListFolderNew(folder, "*.*", false)) {
        // Save temporaries are skipped before the file system is asked about them.
        if (IsReplacementTempName(name)) continue;
        std::error_code ec;
        // The error_code form keeps an entry that cannot be examined out of the list instead of
        // throwing. Folders are never listed.
        if (fs::is_regular_file(JoinPath(folder, name, ""), ec)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

double LastSetTime(const std::string& file)
{
    double t = 0.0;
    // A file that cannot be read or has no usable times gets 0.
    if (!TryRoundTimes(LoadListIfExists(file), false, t)) return 0.0;
    return t;
}

std::vector<std::string> OrderByTime(const std::vector<std::string>& names, const std::vector<double>& times)
{
    const oneArrayInt order = SortFloatIndex(onearray(times.begin(), times.end()));
    std::vector<std::string> ordered;
    ordered.reserve(order.size());
    // names and times must have the same length, since the sorted indexes of times are used to
    // index names.
    for (const std::int32_t i : order) ordered.push_back(names[static_cast<std::size_t>(i)]);
    return ordered;
}

std::vector<std::string> StationFileList(const std::string& surveyFolder, bool showAll, bool byTime)
{
    std::vector<std::string> names;
    for (std::string& name : ListRegularFiles(surveyFolder))
        if (showAll || !IsHiddenStationFile(name)) names.push_back(std::move(name));
    if (!byTime) return names;
    std::vector<double> times;
    times.reserve(names.size());
    // Ordering by time reads every listed file once.
    for (const std::string& name : names) times.push_back(LastSetTime(JoinPath(surveyFolder, name, "")));
    return OrderByTime(names, times);
}

int DistinctStationCount(const std::vector<std::string>& fileNames)
{
    std::vector<std::string> seen;
    for (const std::string& name : fileNames) {
        // Example: "ST1.dat" and "st1.bak" are one station, so CountLabelText gives prefix +
        // "1/2".
        const std::string station = UpperAscii(FileBaseName(name));
        if (std::find(seen.begin(), seen.end(), station) == seen.end()) seen.push_back(station);
    }
    return static_cast<int>(seen.size());
}

std::string CountLabelText(const std::string& prefix, const std::vector<std::string>& fileNames)
{
    return prefix + IntText(DistinctStationCount(fileNames)) + "/" + IntText(static_cast<long long>(fileNames.size()));
}

}  // namespace rondavo
