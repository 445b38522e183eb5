/*
 * Builds one network text from the result sections of the named station files in one folder,
 * passing the sections to StationsToNetworkText in the order the names are given.
 */
#include "network/network_text_parser.h"

#include "foundation/paths.h"
#include "records/station_file_reader.h"
#include "records/station_results.h"

std::vector<std::string> BuildNetworkText(const std::string& folder,
                                          const std::vector<std::string>& fileNames, std::string* refusal) {
    if (refusal) refusal->clear();
    TstnResults sections;
    for (const std::string& name : fileNames) {
        const std::string safeName = SafeFileNameComponent(name);
        if (safeName.empty()) continue;
        std::vector<std::string> lines;
        const TstationReadResult read = ReadStationResults(JoinPath(folder, safeName, ""), lines);
        // The first file that cannot be read ends the build. Its message goes to refusal, and no
        // partial text is returned.
        if (!read.ok) {
            if (refusal) *refusal = read.message;
            return {};
        }
        // a missing file or a result section without result lines adds nothing
        if (lines.size() > 1) sections.push_back(std::move(lines));
    }
    return StationsToNetworkText(sections);
}
