#pragma once
// The lookups every reader of the plane network store goes through: a station's direction
// set and a target in it, the angle turned at a station, the row of a point pair, the
// distance and the height difference of a pair, and the angle standard error of a grade.
// All are linear scans in list order; the first match wins.
#include <cstdint>

#include "network/net_records.h"

// The mark of a pair without a height difference.
inline constexpr double NoHeightDiff = -200000.0;

// The first row whose pair is (p1, p2) or (p2, p1), -1 when none. A found row that holds
// one measurement is refused (-1) in mode 1 when it is stored as (p2, p1), in modes 2 and
// 3 when it is stored as (p1, p2); modes 0 and 4 and above never refuse.
std::int32_t FindPair(const TDistanceData& data, std::int32_t p1, std::int32_t p2,
                      std::uint8_t mode);

// mode 0 or 3: the combined distance; mode 1: the distance measured at p2; mode 2: the one
// measured at p1. No row (or another mode): NoValue when noValueIfMissing, else 0.
double PairDistance(const TDistanceData& data, std::int32_t p1, std::int32_t p2,
                    std::uint8_t mode, bool noValueIfMissing);

// Modes 0 and 3: the combined height difference from p1 to p2; NoHeightDiff when none.
double PairHeightDiff(const TDistanceData& data, std::int32_t p1, std::int32_t p2,
                      std::uint8_t mode);

// The first set observed at station; -1 when none.
std::int32_t FindDirectionSet(std::int32_t station, const TdirectionDatas& sets);

// Normalize2Pi(direction of `to` - direction of `from`) in the station's first set: the
// clockwise angle at the station from the first target to the second, in radians. When
// the set or a target is missing: NoValue when noValueIfMissing, else 0.
double DirectionAngle(std::int32_t station, std::int32_t from, std::int32_t to,
                      bool noValueIfMissing, const TdirectionDatas& sets);

// Angle standard error (arcseconds) by grade code: 2 -> 1.0, 25 -> 1.3, 3 -> 1.8,
// 4 -> 2.5, 5 -> 4.0, 10 -> 10.0; 0 for codes outside the table.
double GradeAngleSigma(std::uint8_t code);
