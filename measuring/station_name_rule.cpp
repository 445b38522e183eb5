#include "measuring/station_name_rule.h"

#include <algorithm>

#include "foundation/file_replace.h"
#include "foundation/number_text.h"
#include "measuring/run_paths.h"
#include "measuring/set_aside_rename.h"
#include "measuring/task_file.h"

namespace rondavo {

std::string StationNameTooLongNotice(std::size_t maxBytes)
{
    return "测站名太长，不能作为文件名：最多" + IntText(static_cast<long long>(maxBytes)) +
           "字节（一个汉字占3字节），请改短测站名!";
}

std::vector<std::string> RunFileNames(const std::string& stationName)
{
    // The files carry the name as one file-name component, as every save makes it.
    const std::string c = StationFileComponent(stationName);
    if (c.empty()) return {};
    const long long n = LargestNameNumber;
    return {c,
            NumberedFileName(c, n),
            RunFolderName(n, c),
            SetBackupFileName(c, n),
            TaskFileName(c, 0),
            TaskFileName(c, n)};
}

std::string StationNameFileRefusal(const std::string& stationName)
{
    const std::vector<std::string> names = RunFileNames(stationName);
    if (names.empty()) return StationNameNoFileName;
    std::size_t longest = 0;
    for (const std::string& name : names) {
        // "备/用" renames the station's files as well.
        if (IsReplacementTempName(name) || SetAsideGivesSaveTemp(name)) return StationNameLikeSaveTemp;
        longest = std::max({longest, name.size(), ReplacementTempName(name).size()});
    }
    if (longest <= FileNameMaxBytes) return {};
    // What the longest name adds to the station's own file name is the same for every name.
    const std::size_t added = longest - names.front().size();
    return StationNameTooLongNotice(added < FileNameMaxBytes ? FileNameMaxBytes - added : 0);
}

}  // namespace rondavo
