#pragma once
// Station results to network observation lines: the result sections of station
// files (records/station_file_reader.h, LoadStationResults) become station
// blocks of the network observation text, a station line holding the name
// alone followed by "target,L,d.mmss", "target,S,metres" and "target,H,metres"
// lines. A station kept in several files is merged into one block.
//
// Result line fields: 0 target, 1 direction (d.mmss), 2 its count, 3 zenith,
// 4 its count, 5 slope distance, 6 its count, 7 horizontal distance, 8 height
// difference, 9 their count. Fields 7 to 9 are there only when the target has a
// horizontal distance.

#include <cstdint>
#include <string>
#include <vector>

// Result sections of several station files, one string list each.
using TstnResults = std::vector<std::vector<std::string>>;
// Result sections of one station, to be merged into one block.
using TstnShapes = std::vector<std::vector<std::string>>;

// One direction of a result section: the target's index in the merge's point
// list, its weight (number of sets) and the direction in radians.
struct TmergeDirection {
    std::int32_t point = 0;
    double weight = 0.0;
    double direction = 0.0;
};
using TmergeDirections = std::vector<TmergeDirection>;

// Weighted means of one point's horizontal distance and height difference.
struct TmergeDistance {
    double horizDistance = 0.0;
    double heightDiff = 0.0;
    double horizWeight = 0.0;
    double heightWeight = 0.0;
};
using TmergeDistances = std::vector<TmergeDistance>;

// The station line (the mark line without its "@", as written but for a comma, which
// would make it an observation line: StationLineName) and, per result
// line, an L line when the direction count is filled, S and H lines when the
// horizontal distance and the height difference are. Values are copied as text.
std::vector<std::string> ResultsToNetworkLines(const std::vector<std::string>& section);

// The station blocks of all sections. Sections of one station (names compared
// without letter case) are merged in the order their names first appear; a
// station kept in one section is written as it stands.
std::vector<std::string> StationsToNetworkText(const TstnResults& sections);

// One block of upper-cased names for the sections of one station: directions
// reduced to the target met in the most sections and averaged with their set
// counts as weights; horizontal distances weighted by the slope distance
// counts, height differences by the zenith counts.
std::vector<std::string> MergeStationResults(const TstnShapes& sections);

// Adds one section to the merging state: points (item 0 the station, names
// upper-cased), the section's own directions (emptied first) and the distance
// means (one per point). A section of another station adds nothing.
void CollectResultObservations(const std::vector<std::string>& section, std::vector<std::string>& points,
                               TmergeDirections& dirs, TmergeDistances& acc);

// The list reduced to its first entry of point zero: entries from that one on,
// then the ones before it, each direction taken from the zero's and each weight
// the harmonic mean 2*wk*w/(wk + w) with the zero's weight wk. Empty when the
// list holds no entry of the point; unchanged when it opens with the point at
// exactly 0.
TmergeDirections ReorientDirections(std::int32_t zero, const TmergeDirections& list);
