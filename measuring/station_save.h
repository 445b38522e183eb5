#pragma once
// Writing the current station's data file: the station header from the driver and the
// station page, the first free file name in the project's SURVEY folder, and the write.

#include <string>

#include "measuring/main_state.h"
#include "records/observation_records.h"

class TTheodoliteServer;

namespace rondavo {

// The station page's texts that go into the header.
struct TStationPageTexts {
    std::string observer;     // Edit9
    std::string recorder;     // Edit10
    std::string weather;      // ComboBox8's text
    std::string stationEdit;  // cmb_stnname
};

// Fields 0..10: "CONTROL", the driver's make, model, serial number, A and B (1 decimal),
// prism constant and ppm (2 decimals), observer, recorder, weather. Without a driver the
// instrument fields stay empty.
TstnHeader BuildStationHeader(const TTheodoliteServer* driver, const TStationPageTexts& page);

// A station loaded from its file: the driver's make, model, serial number, A, B, prism
// constant and ppm from fields 1 to 7 (numbers read tolerantly); the returned texts are
// what the station page shows (observer, recorder, weather). Without a driver only the
// texts are taken.
TStationPageTexts ApplyStationHeader(TTheodoliteServer* driver, const TstnHeader& header);

// The path of a new station data file. With no project folder the program folder becomes
// the project folder (changedProject is then set, so the window can show it). The name is
// baseName, else StationName, else the trimmed station editor, else today's date (also when
// the name cannot be a file-name component); ext, when not 0, adds "." + ext; a taken name
// gets the first free number. Empty when even the program folder is unknown, and when the
// file would have a save temporary's form (a name written by an older build).
std::string StationFilePath(TRondavoState& state, char ext, const std::string& baseName,
                            const std::string& stationEdit, double now, bool* changedProject = nullptr);

// Writes the station text to path; CurrentStationFile and DataSaved follow the outcome.
bool WriteStationFile(TRondavoState& state, const std::string& path, const TstnHeader& header);

// StationFilePath with neither extension nor base name, then WriteStationFile.
bool SaveStationData(TRondavoState& state, const TstnHeader& header, const std::string& stationEdit,
                     double now, bool* changedProject = nullptr);

}  // namespace rondavo
