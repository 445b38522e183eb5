#pragma once
// "续测": a stored station becomes the current station, so that the run adds its new sets
// to the stored ones. The project folder follows the file's folder; the header goes into
// the driver (when there is one) and the station page.

#include <string>

#include "measuring/main_state.h"
#include "measuring/station_save.h"
#include "records/observation_records.h"

class TTheodoliteServer;

namespace rondavo {

struct TContinueOutcome {
    bool loaded = false;
    std::string message;  // why a file could not be read; empty when there was no file
    TstnHeader header{};  // the file's header (field 12 the station name)
    TStationPageTexts page;  // observer, recorder and weather for the station page
};

// Reads the station file: on success ProjectDir is the project folder of the file's folder,
// StationPoints and SetRecords are the file's, read without corrections, and the header
// is in the driver (when there is one). On failure nothing changes. DataSaved is the caller's (it asks first).
TContinueOutcome ContinueStation(TRondavoState& state, TTheodoliteServer* driver, const std::string& fileName);

// The question asked before unsaved records are replaced.
inline constexpr char DiscardUnsavedQuestion[] = "当前测站的数据还没有存盘，续测将丢弃这些数据，继续吗?";

// Unsaved records would be lost by continuing another station.
bool ContinueDiscardsData(const TRondavoState& state);

}  // namespace rondavo
