/*
 * Builds and writes a station's data file. Header fields move between the driver and the page
 * texts by fixed indices (1–7 instrument, 8–10 page), so a header built here reads back through
 * ApplyStationHeader. StationFilePath picks a free name in the project's SURVEY folder, and
 * WriteStationFile records the outcome in the state. SaveStationData chains the two, so an empty
 * path turns into a failed write with DataSaved set to 0.
 */
#include "measuring/station_save.h"

#include <filesystem>

#include "foundation/date_time.h"
#include "foundation/file_replace.h"
#include "foundation/number_text.h"
#include "instrument/theodolite_server.h"
#include "measuring/name_text.h"
#include "measuring/run_paths.h"
#include "records/station_file_writer.h"

namespace rondavo {

TstnHeader BuildStationHeader(const TTheodoliteServer* driver, const TStationPageTexts& page)
{
    TstnHeader h{};
    // Field 0 always holds ControlDirName; ApplyStationHeader never reads it back.
    h[0] = ControlDirName;
    if (driver) {
        h[1] = driver->Brand;
        h[2] = driver->Model;
        h[3] = driver->SerialNumber;
        h[4] = FloatToStrFmt(driver->AtmosA, 12, 1);
        h[5] = FloatToStrFmt(driver->AtmosB, 12, 1);
        h[6] = FloatToStrFmt(driver->PrismConstantMm, 12, 2);
        h[7] = FloatToStrFmt(driver->Ppm, 12, 2);
    }
    h[8] = page.observer;
    h[9] = page.recorder;
    h[10] = page.weather;
    return h;
}

TStationPageTexts ApplyStationHeader(TTheodoliteServer* driver, const TstnHeader& header)
{
    if (driver) {
        driver->Brand = header[1].str();
        driver->Model = header[2].str();
        driver->SerialNumber = header[3].str();
        driver->AtmosA = StrToFloatSafe(header[4].str());
        driver->AtmosB = StrToFloatSafe(header[5].str());
        driver->PrismConstantMm = StrToFloatSafe(header[6].str());
        driver->Ppm = StrToFloatSafe(header[7].str());
    }
    TStationPageTexts page;
    page.observer = header[8].str();
    page.recorder = header[9].str();
    page.weather = header[10].str();
    return page;
}

std::string StationFilePath(TRondavoState& state, char ext, const std::string& baseName,
                            const std::string& stationEdit, double now, bool* changedProject)
{
    // It is reset first, so callers see true only when this call adopted the program folder as the
    // project folder.
    if (changedProject) *changedProject = false;
    if (state.ProjectDir.empty()) {
        if (state.ProgramDir.empty()) return {};
        state.ProjectDir = state.ProgramDir;
        if (changedProject) *changedProject = true;
    }
    const std::string survey = ProjectSubFolder(state.ProjectDir, SurveyDirName);
    std::error_code ec;
    // Creation errors land in ec and are not checked here.
    std::filesystem::create_directories(survey, ec);

    std::string name = baseName;
    if (name.empty()) name = state.StationName;
    if (name.empty()) name = Trim(stationEdit);
    std::string component = StationFileComponent(name);
    // A name with no usable file-name component falls back to the date stamp taken from now.
    if (component.empty()) component = DateStamp(now, true);
    const std::string path = FreeStationFilePath(survey, component, ext);
    // A later save in SURVEY would take a file of that form for its own leftover and delete it.
    return IsReplacementTempName(path) ? std::string() : path;
}

bool WriteStationFile(TRondavoState& state, const std::string& path, const TstnHeader& header)
{
    bool ok = false;
    if (!path.empty()) {
        try {
            // Any exception from building or saving the lines is caught, so every failure is
            // reported as false.
            ok = SaveStationLines(path, StationToLines(state.StationPoints, header, state.SetRecords));
        } catch (...) {
            ok = false;
        }
    }
    if (ok) {
        state.CurrentStationFile = path;
        // DataSaved becomes 1 only after a successful write; a failure sets 0 and leaves
        // CurrentStationFile unchanged.
        state.DataSaved = 1;
    } else {
        state.DataSaved = 0;
    }
    return ok;
}

bool SaveStationData(TRondavoState& state, const TstnHeader& header, const std::string& stationEdit,
                     double now, bool* changedProject)
{
    return WriteStationFile(state, StationFilePath(state, 0, {}, stationEdit, now, changedProject), header);
}

}  // namespace rondavo
