#pragma once
// A target looked up in the result sections of station files: its horizontal
// distance and height difference as the station measured them.

#include <string>
#include <vector>

#include "foundation/value_types.h"

// The lookup of one target in one result section.
struct TtargetResult {
    double horizDistance = 0.0;
    double heightDiff = 0.0;
    int found = -1;  // 0 found, -1 not found
};

// The first result line (from line 1 on) of the target (letter case ignored)
// that holds a horizontal distance (field 7): fields 7 and 8. A line with a
// direction only is no match: it has no distance to compare.
TtargetResult FindTargetInResults(const std::string& target, const std::vector<std::string>& section);

// (horizontal distance, height difference) from every file of the folder whose
// name up to its first point equals the station (letter case ignored) and
// whose result section holds the target, in listing order. Folders are
// skipped, and so is a file whose result section holds no number where a value
// stands (ReadStationResults); a missing folder gives an empty result.
coor_2s FindTargetInStations(const std::string& station, const std::string& target, const std::string& folder);
