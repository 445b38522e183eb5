/*
 * Reads point-pair rows and direction sets out of the plane network store. FindPair finds a row
 * stored either way round and, depending on the mode, can refuse a row holding one measurement.
 * PairDistance and PairHeightDiff read their value from that row, matching it to the direction
 * asked. DirectionAngle finds the station's set through FindDirectionSet and takes the difference
 * of two of its directions.
 */
#include "network/pair_lookups.h"

#include <algorithm>
#include <cmath>

#include "foundation/angles.h"
#include "foundation/value_types.h"

// A row of six or more columns holds one measurement when its sixth value has the sign bit set, so
// -0.0 counts as one measurement too. An index past the values answers false.
bool HoldsOneMeasurement(const TDistanceData& data, std::size_t k) {
    if (k >= data.values.size()) return false;
    const onearray& row = data.values[k];
    // An unmerged row is one measurement by nature.
    if (row.size() < 6) return true;
    return std::signbit(row[5]);
}

std::int32_t FindPair(const TDistanceData& data, std::int32_t p1, std::int32_t p2,
                      std::uint8_t mode) {
    // Rows past the shorter of the two lists are never examined, so a pair that has no values row
    // is never found.
    const std::size_t count = std::min(data.pairs.size(), data.values.size());
    for (std::size_t k = 0; k < count; ++k) {
        const TpairPoint& pair = data.pairs[k];
        const bool stored12 = pair.p1 == p1 && pair.p2 == p2;
        const bool stored21 = pair.p1 == p2 && pair.p2 == p1;
        if (!stored12 && !stored21) continue;
        // A refused match returns -1 at once, so a later row for the same pair is not tried.
        if (mode == 1 && stored21 && !stored12 && HoldsOneMeasurement(data, k)) return -1;
        if ((mode == 2 || mode == 3) && stored12 && HoldsOneMeasurement(data, k)) return -1;
        return static_cast<std::int32_t>(k);
    }
    return -1;
}

double PairDistance(const TDistanceData& data, std::int32_t p1, std::int32_t p2,
                    std::uint8_t mode, bool noValueIfMissing) {
    double result = noValueIfMissing ? NoValue() : 0.0;
    const std::int32_t k = FindPair(data, p1, p2, mode);
    if (k < 0) return result;
    const onearray& row = data.values[static_cast<std::size_t>(k)];
    const bool firstIsP1 = data.pairs[static_cast<std::size_t>(k)].p1 == p1;
    std::size_t column = row.size();
    // Columns 2 and 4 swap with the stored order, so mode 1 asked as (p2, p1) reads the column
    // that mode 2 reads when asked as (p1, p2). Any other mode, or a row shorter than the chosen
    // column, keeps the default.
    if (mode == 0 || mode == 3) column = 0;
    else if (mode == 1) column = firstIsP1 ? 2 : 4;
    else if (mode == 2) column = firstIsP1 ? 4 : 2;
    if (column < row.size()) result = row[column];
    return result;
}

double PairHeightDiff(const TDistanceData& data, std::int32_t p1, std::int32_t p2,
                      std::uint8_t mode) {
    if (mode != 0 && mode != 3) return NoHeightDiff;
    const std::int32_t k = FindPair(data, p1, p2, mode);
    if (k < 0) return NoHeightDiff;
    const onearray& row = data.values[static_cast<std::size_t>(k)];
    if (row.empty()) return NoHeightDiff;
    // A row stored the other way round gives the negated value: a row (B, A) holding 1.25 answers
    // -1.25 for (A, B).
    return data.pairs[static_cast<std::size_t>(k)].p1 == p1 ? row[0] : -row[0];
}

std::int32_t FindDirectionSet(std::int32_t station, const TdirectionDatas& sets) {
    for (std::size_t k = 0; k < sets.size(); ++k)
        if (sets[k].station == station) return static_cast<std::int32_t>(k);
    return -1;
}

double DirectionAngle(std::int32_t station, std::int32_t from, std::int32_t to,
                      bool noValueIfMissing, const TdirectionDatas& sets) {
    const double missing = noValueIfMissing ? NoValue() : 0.0;
    const std::int32_t k = FindDirectionSet(station, sets);
    if (k < 0) return missing;
    const TDirectiondata& set = sets[static_cast<std::size_t>(k)];
    std::size_t iFrom = set.targets.size(), iTo = set.targets.size();
    for (std::size_t i = 0; i < set.targets.size(); ++i) {
        // Only the first occurrence of each target counts. A missing target leaves its index at
        // the list size, and an index past the directions list is treated as missing.
        if (iFrom == set.targets.size() && set.targets[i] == from) iFrom = i;
        if (iTo == set.targets.size() && set.targets[i] == to) iTo = i;
    }
    if (iFrom >= set.directions.size() || iTo >= set.directions.size()) return missing;
    return Normalize2Pi(set.directions[iTo] - set.directions[iFrom]);
}

double GradeAngleSigma(std::uint8_t code) {
    switch (code) {
        case 2: return 1.0;
        case 25: return 1.3;
        case 3: return 1.8;
        case 4: return 2.5;
        case 5: return 4.0;
        case 10: return 10.0;
        default: return 0.0;
    }
}
