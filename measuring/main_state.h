#pragma once
// What the main window's module owns: the task plan, the current station's records, the
// measuring settings record, the project and run folders, and the run-control values.
// The main window creates one and hands it to the page handlers and the run; tests make a
// fresh one each.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/value_types.h"
#include "measuring/run_state.h"
#include "records/meas_limits.h"
#include "records/observation_records.h"

namespace rondavo {

// A set backup of the current run and the set record it was written of.
struct TSetBackupFile {
    int record = -1;
    std::string path;
};

struct TRondavoState {
    std::string ProgramDir;           // where SVYPARAMS.TXT, instParam.txt and INSTLIB.TXT live

    TarrList TaskList;                // one string list per set
    std::vector<std::string> StationPoints;  // item 0 the station, then targets by id
    TstnSurveydata SetRecords;        // the current station's sets
    std::string SetRecordsStation;    // the station SetRecords belong to; empty with them
    TMeasLimits MeasLimits{};

    std::string ProjectDir;           // empty until a project is chosen
    std::string CurrentStationFile;   // station file last written
    std::string TaskDir;              // the current run's backup folder
    std::vector<TSetBackupFile> SetBackups;  // the set backups written in TaskDir
    std::string CheckedStationFile;   // station file last opened in the station check

    std::string StationName;          // at most 255 bytes
    std::uint8_t DataSaved = 0;       // 1 when the set records are saved

    TRunControl Run;
};

}  // namespace rondavo
