#pragma once
// The observation record tables of one station, built from its station data
// file as cell-block text for a report writer:
//   "[rows,cols"                         block head (all tables 7 columns)
//   "row,col,rowspan,colspan,text"       cell line; the block's last one ends in "]"
//   "c1,c2,c3,c4,c5,c6,c7"               plain row outside blocks
// optionally after a title line "," + station name. A "#" before a value marks
// an observation whose status is not 0, before a set number a set whose status
// is not 0.

#include <string>
#include <vector>

#include "records/station_file_reader.h"

// Each builder reads the lines without corrections. includeFlagged lets
// observations marked over the limit (254) into the recomputed station
// directions and zenith angles of the direction and zenith summaries; the
// slope-distance summary always rests on statuses up to 10 and the
// total-station summary copies the file's result section. A text that cannot
// be read gives an empty table (readResult, when given, tells why).
std::vector<std::string> DirectionRecordTable(const std::vector<std::string>& lines, bool includeFlagged,
                                              bool withStationLine, TstationReadResult* readResult = nullptr);
std::vector<std::string> ZenithRecordTable(const std::vector<std::string>& lines, bool includeFlagged,
                                           bool withStationLine, TstationReadResult* readResult = nullptr);
std::vector<std::string> DistanceRecordTable(const std::vector<std::string>& lines, bool includeFlagged,
                                             bool withStationLine, TstationReadResult* readResult = nullptr);
std::vector<std::string> TotalStationRecordTable(const std::vector<std::string>& lines, bool includeFlagged,
                                                 bool withStationLine, TstationReadResult* readResult = nullptr);
