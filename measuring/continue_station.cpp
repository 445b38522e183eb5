#include "measuring/continue_station.h"

#include "foundation/number_text.h"
#include "foundation/paths.h"
#include "measuring/project_folder.h"
#include "measuring/run_paths.h"
#include "records/station_file_reader.h"

namespace rondavo {

TContinueOutcome ContinueStation(TRondavoState& state, TTheodoliteServer* driver, const std::string& fileName)
{
    TContinueOutcome out;
    if (!IsExistingFile(fileName)) return out;
    std::vector<std::string> points;
    TstnSurveydata data;
    const TstationReadResult read = ReadStationFile(fileName, points, out.header, data, false);
    if (!read.ok) {
        out.message = read.message;
        return out;
    }
    // The file's folder, not the file: a station kept outside a SURVEY folder makes that
    // folder the project folder, and later saves go to its SURVEY folder.
    state.ProjectDir = ProjectFolderOf(FolderOfFile(fileName));
    state.StationPoints = std::move(points);
    state.SetRecords = std::move(data);
    state.SetRecordsStation = Trim(out.header[12].str());
    if (state.SetRecordsStation.empty() && !state.StationPoints.empty()) state.SetRecordsStation = Trim(state.StationPoints[0]);
    // The station header goes into the driver only when there is one.
    out.page = ApplyStationHeader(driver, out.header);
    out.loaded = true;
    return out;
}

bool ContinueDiscardsData(const TRondavoState& state)
{
    return state.DataSaved == 0 && !state.SetRecords.empty();
}

}  // namespace rondavo
