#pragma once
// One station's block of a network observation text (a station line holding
// the name alone, then "target,kind,value" lines of the kinds L, S and H), cut
// out of the text and turned into local coordinates of the station and its
// targets.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/value_types.h"

// One target of a block while it is turned into coordinates.
struct TstnTgtpoint {
    std::uint8_t hasS = 0;
    std::uint8_t hasL = 0;
    std::uint8_t hasH = 0;
    double S = 0.0;  // horizontal distance, m
    double L = 0.0;  // direction, radians
    double H = 0.0;  // height difference, m
};

// The first line whose text, blanks around it removed, equals name exactly
// (letter case counts), as it stands, and every line after it up to the first
// line without a comma. Empty when no line names the station.
std::vector<std::string> ExtractStationBlock(const std::vector<std::string>& lines, const std::string& name);

// The station (code 77, at station: X, Y, Z) and then every target of the block
// in order of first appearance (names compared without letter case, cut to 16
// bytes at a whole character). The first target with a direction and a
// distance is turned onto azimuth (radians); a negative azimuth takes the
// directions as azimuths. Targets with both get X and Y (code 70), targets with
// a height difference Z (code + 7). Kind letters are compared exactly.
TKorviPoints ParseNetworkObservations(const std::vector<std::string>& block, coor_3 station, double azimuth);
