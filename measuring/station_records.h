#pragma once
// Which station the set records belong to. The station box, the point list's item 0 and a
// loaded task all follow the station about to be measured, so the records keep the name
// of their own station: a run at a new station can then offer to start it empty instead
// of adding the old station's sets to it.

#include <cstddef>
#include <string>

#include "measuring/main_state.h"

namespace rondavo {

// "清空测站数据": the sets go, and with them the name of their station.
void ClearSetRecords(TRondavoState& state);

// The records hold sets of a known station other than station (trimmed, ignoring case).
bool RecordsOfOtherStation(const TRondavoState& state, const std::string& station);

// The Yes/No question before a run at station while the records hold that many sets of
// recordsStation.
std::string NewStationQuestion(const std::string& recordsStation, const std::string& station, std::size_t sets);

// The answer Yes: the records cleared as "清空测站数据" does, the point list the station
// alone (its targets come in again with the sets).
void StartStationEmpty(TRondavoState& state, const std::string& station);

}  // namespace rondavo
