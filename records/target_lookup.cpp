/*
 * Looks up a target's horizontal distance and height difference in station result sections:
 * FindTargetInResults scans one section's lines, and FindTargetInStations gives it the section
 * that ReadStationResults reads from each matching file of a folder.
 */
#include "records/target_lookup.h"

#include <filesystem>
#include <system_error>

#include "foundation/field_split.h"
#include "foundation/number_text.h"
#include "foundation/paths.h"
#include "records/line_text.h"
#include "records/station_file_reader.h"

TtargetResult FindTargetInResults(const std::string& target, const std::vector<std::string>& section) {
    TtargetResult result;
    for (std::size_t i = 1; i < section.size(); ++i) {
        if (IsBlankText(section[i])) continue;
        // A comma line: a target named with a blank ("P 1") is one field.
        const std::vector<std::string> f = SplitToList(section[i], FieldSep, 10);
        if (!SameTextAscii(f[0], target)) continue;
        // A direction-only line does not stop the scan; a later line of the same target with a
        // distance can still match.
        if (IsBlankText(f[7])) continue;
        result.horizDistance = StrToFloatSafe(f[7]);
        result.heightDiff = StrToFloatSafe(f[8]);
        result.found = 0;
        break;
    }
    return result;
}

coor_2s FindTargetInStations(const std::string& station, const std::string& target, const std::string& folder) {
    coor_2s result;
    if (folder.empty()) return result;
    for (const std::string& name : ListFolderNew(folder, "*.*", false)) {
        if (!SameTextAscii(FileBaseName(name), station)) continue;
        const std::string path = JoinPath(folder, name, "");
        std::error_code ec;
        // The error_code overload reports a failed query as false instead of throwing, so such an
        // entry is skipped.
        if (!std::filesystem::is_regular_file(path, ec)) continue;
        // A result line that holds no number where a value stands gives nothing, not 0.
        std::vector<std::string> section;
        if (!ReadStationResults(path, section).ok) continue;
        const TtargetResult r = FindTargetInResults(target, section);
        // Each matching file adds one pair, so several files can give several pairs.
        if (r.found == 0) result.push_back(coor_2{r.horizDistance, r.heightDiff});
    }
    return result;
}
