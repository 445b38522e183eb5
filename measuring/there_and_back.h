#pragma once
// The check page's there-and-back comparison: for every target of the current station
// that has a horizontal distance, the distance (or height difference) this station gives
// beside the ones each stored file of the target's own station observed back to it.

#include <string>
#include <vector>

#include "measuring/main_state.h"
#include "records/observation_records.h"

namespace rondavo {

// One grid row: target and own value only in the first row of a target.
struct TThereAndBackRow {
    std::string target;
    std::string own;
    std::string other;   // 4 decimals: horizontal distance, or the negated height difference
    std::string diffMm;  // (other - own) x 1000, 1 decimal
};
using TThereAndBackRows = std::vector<TThereAndBackRow>;

// What a stored station observed to target: (horizontal distance, height difference) of
// every regular file of surveyFolder whose name up to its first '.' is station (letter case
// ignored), in name order. A file whose result section holds no number where a value
// stands (ReadStationResults) gives nothing, rather than a value read as 0, and refused,
// when given and still empty, names it and its line.
struct TBackObservation {
    double horizDistance = 0.0;
    double heightDiff = 0.0;
};
std::vector<TBackObservation> BackObservations(const std::string& surveyFolder, const std::string& station,
                                               const std::string& target, std::string* refused = nullptr);

// The rows of a result section of station ownStation; refused, when given, names the
// first stored file that gave nothing for its fault (empty when there is none).
TThereAndBackRows ThereAndBackRows(const std::vector<std::string>& resultSection, const std::string& ownStation,
                                   const std::string& surveyFolder, bool distances, std::string* refused = nullptr);

// The station name of a result section ("@STN_A" gives "STN_A"), else fallback.
std::string ResultSectionStation(const std::vector<std::string>& resultSection, const std::string& fallback);

// The result section of the current station: the file last written when the data are saved
// and it exists; otherwise, with set records, a temporary station file ('~') written from
// them, read, and removed again. Nothing (false) without either. A saved file whose result
// section holds no number where a value stands (ReadStationResults) gives nothing too, and
// refused, when given, names it and its line.
bool CurrentStationResults(TRondavoState& state, const TstnHeader& header, const std::string& stationEdit,
                           double now, std::vector<std::string>& results, bool* changedProject = nullptr,
                           std::string* refused = nullptr);

}  // namespace rondavo
