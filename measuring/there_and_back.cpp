/*
 * Builds the there-and-back comparison of a station from its result section. For each target line
 * it searches the survey folder for result files named after that target and takes their readings
 * back to this station. It pairs each of those with this station's own distance or height
 * difference and gives their difference in mm. CurrentStationResults supplies the result section,
 * read either from the saved station file or from a temporary file written from the records in
 * memory and then removed.
 */
#include "measuring/there_and_back.h"

#include <filesystem>
#include <system_error>

#include "foundation/field_split.h"
#include "foundation/number_text.h"
#include "foundation/paths.h"
#include "measuring/name_text.h"
#include "measuring/run_paths.h"
#include "measuring/station_list.h"
#include "measuring/station_save.h"
#include "records/line_text.h"
#include "records/station_file_reader.h"
#include "records/station_file_writer.h"
#include "records/target_lookup.h"

namespace rondavo {

std::vector<TBackObservation> BackObservations(const std::string& surveyFolder, const std::string& station,
                                               const std::string& target, std::string* refused)
{
    std::vector<TBackObservation> found;
    // Name order, so the rows of a target never depend on the file system's order.
    for (const std::string& name : ListRegularFiles(surveyFolder)) {
        // Files are matched on the base name alone, letter case ignored, so each file with that
        // station name adds its own back observation.
        if (!SameTextAscii(FileBaseName(name), station)) continue;
        std::vector<std::string> section;
        const TstationReadResult read = ReadStationResults(JoinPath(surveyFolder, name, ""), section);
        if (!read.ok) {
            // Only the first refusal is kept in refused; later unreadable files are skipped
            // without one.
            if (refused && refused->empty()) *refused = read.message;
            continue;
        }
        const TtargetResult r = FindTargetInResults(target, section);
        if (r.found == 0) found.push_back({r.horizDistance, r.heightDiff});
    }
    return found;
}

std::string ResultSectionStation(const std::vector<std::string>& resultSection, const std::string& fallback)
{
    if (!resultSection.empty()) {
        const std::string name(TrimBlanks(AfterFirstChar(resultSection.front())));
        if (!name.empty()) return name;
    }
    return fallback;
}

TThereAndBackRows ThereAndBackRows(const std::vector<std::string>& resultSection, const std::string& ownStation,
                                   const std::string& surveyFolder, bool distances, std::string* refused)
{
    if (refused) refused->clear();
    TThereAndBackRows rows;
    for (std::size_t i = 1; i < resultSection.size(); ++i) {
        if (IsBlankText(resultSection[i])) continue;
        const std::vector<std::string> f = SplitToList(resultSection[i], ',', 10);
        // A line with no own distance field is skipped for heights too.
        if (f[7].empty()) continue;
        const std::string& ownText = distances ? f[7] : f[8];
        const double own = StrToFloatSafe(ownText);
        bool first = true;
        for (const TBackObservation& back : BackObservations(surveyFolder, f[0], ownStation, refused)) {
            TThereAndBackRow row;
            // Only the first row of a target carries its name and own value, so further back
            // readings sit under it with those cells blank.
            if (first) {
                row.target = f[0];
                row.own = ownText;
                first = false;
            }
            // The back height difference is negated before it is compared with this station's own.
            row.other = FloatToStrFmt(distances ? back.horizDistance : -back.heightDiff, 12, 4);
            // The difference uses the 4-decimal text: own 120.4567 and back 120.4589 give 2.2 mm.
            row.diffMm = FloatToStrFmt((StrToFloatSafe(row.other) - own) * 1000.0, 12, 1);
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

bool CurrentStationResults(TRondavoState& state, const TstnHeader& header, const std::string& stationEdit,
                           double now, std::vector<std::string>& results, bool* changedProject, std::string* refused)
{
    if (changedProject) *changedProject = false;
    if (refused) refused->clear();
    if (state.DataSaved == 1 && IsExistingFile(state.CurrentStationFile)) {
        // The file may have been edited since it was saved.
        const TstationReadResult read = ReadStationResults(state.CurrentStationFile, results);
        if (!read.ok && refused) *refused = read.message;
        return read.ok;
    }
    if (state.SetRecords.empty()) return false;
    // An empty path gives false, with results left untouched.
    const std::string temp = StationFilePath(state, '~', {}, stationEdit, now, changedProject);
    if (temp.empty()) return false;
    bool written = false;
    try {
        written = SaveStationLines(temp, StationToLines(state.StationPoints, header, state.SetRecords));
    } catch (...) {
        written = false;
    }
    // A write that fails or throws leaves results empty, yet the call still returns true; the
    // temporary file is removed either way, and an error while removing it is ignored.
    results = written ? LoadStationResults(temp) : std::vector<std::string>{};
    std::error_code ec;
    std::filesystem::remove(temp, ec);
    return true;
}

}  // namespace rondavo
