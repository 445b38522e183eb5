/*
 * Builds every path that involves a station name or the project folder. A name is reduced to one
 * file-name component, and a folder is joined only when it is non-empty, so a missing folder gives
 * an empty path. FreeStationFilePath combines InFolder and NumberedFileName and probes the file
 * system until it finds a name not in use.
 */
#include "measuring/run_paths.h"

#include <filesystem>

#include "foundation/paths.h"
#include "measuring/name_text.h"

namespace rondavo {

std::string StationFileComponent(const std::string& stationName)
{
    return SafeFileNameComponent(stationName);
}

std::string InFolder(const std::string& folder, const std::string& name)
{
    if (folder.empty() || name.empty()) return {};
    return JoinPath(folder, name, "");
}

std::string ProjectSubFolder(const std::string& projectDir, const std::string& sub)
{
    if (projectDir.empty()) return {};
    return JoinPath(projectDir, sub, "");
}

std::string NumberedFileName(const std::string& name, long long n)
{
    // For example "STN" with n = 1 gives "STN.1", while "STN.M" already holds a dot and gives
    // "STN.M1".
    return (name.find('.') == std::string::npos ? name + "." : name) + IntText(n);
}

std::string RunFolderName(long long n, const std::string& component)
{
    return IntText(n) + "_" + component;
}

std::string SetBackupFileName(const std::string& component, long long n)
{
    return component + ".B" + IntText(n);
}

std::string FreeStationFilePath(const std::string& surveyFolder, const std::string& component,
                                char ext)
{
    std::string name = component;
    if (ext != 0) name += std::string(".") + ext;
    const std::string path = InFolder(surveyFolder, name);
    std::error_code ec;
    // An error while testing is reported through ec and counts as "does not exist", so the plain
    // name is returned.
    if (path.empty() || !std::filesystem::exists(path, ec)) return path;
    // There is no upper bound; the first n whose name is free wins.
    for (long long n = 1;; ++n) {
        const std::string candidate = InFolder(surveyFolder, NumberedFileName(name, n));
        if (!std::filesystem::exists(candidate, ec)) return candidate;
    }
}

bool IsExistingFolder(const std::string& path)
{
    std::error_code ec;
    // The error-code overload returns false instead of throwing when the path cannot be examined.
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

bool IsExistingFile(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

}  // namespace rondavo
