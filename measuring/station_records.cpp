/*
 * Ties the set records to the station that produced them. Clearing drops the sets and their
 * station name together. The check compares that name with the station about to be measured. The
 * Yes answer to the built question empties the records and reduces the point list to the new
 * station.
 */
#include "measuring/station_records.h"

#include "foundation/number_text.h"

namespace rondavo {

void ClearSetRecords(TRondavoState& state)
{
    state.SetRecords.clear();
    state.SetRecordsStation.clear();
}

bool RecordsOfOtherStation(const TRondavoState& state, const std::string& station)
{
    const std::string own = Trim(state.SetRecordsStation);
    // Records of no known station (none yet named them) are taken as this station's.
    if (state.SetRecords.empty() || own.empty()) return false;
    // Both names are trimmed and compared ignoring case, so " st1" and "ST1" count as the same
    // station.
    return !SameTextAscii(own, Trim(station));
}

std::string NewStationQuestion(const std::string& recordsStation, const std::string& station, std::size_t sets)
{
    return "测站数据中有" + IntText(static_cast<int>(sets)) + "个测回是测站 " + recordsStation + " 的，现在测量的是测站 " +
           station + "。\r\n新测站从空数据开始吗?\r\n是: 清空这些测回再测量;  否: 这些测回一起归入测站 " + station;
}

void StartStationEmpty(TRondavoState& state, const std::string& station)
{
    ClearSetRecords(state);
    state.StationPoints.assign(1, station);
}

}  // namespace rondavo
