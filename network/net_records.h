#pragma once
// The observation lists of the plane network store, indexed by point (a point's index is
// its position in the store's point list).
#include <cstdint>
#include <vector>

#include "foundation/value_types.h"

// One direction set: the directions observed at one station.
struct TDirectiondata {
    std::int32_t station = -1;
    oneArrayInt targets;  // point indices in order of first appearance
    onearray directions;  // radians
    onearray sigmas;      // arcseconds
};
using TdirectionDatas = std::vector<TDirectiondata>;

struct TpairPoint {
    std::int32_t p1 = -1;
    std::int32_t p2 = -1;
};
using TpairPoints = std::vector<TpairPoint>;

// Distances (S) or height differences (H) by point pair.
//
// Without merging a row is [value, standard error] and its pair is (station, target).
// With merging the pair is (lower index, higher index) and the row has six columns:
//   0 combined value (H: from the pair's first point to its second)
//   1 standard error of column 0
//   2 S: measured at the pair's second point; H: first measurement, first -> second
//   3 standard error of the first measurement
//   4 S: measured at the pair's first point;  H: second measurement, second -> first
//   5 standard error of the second measurement; minus the first's (sign bit set, also
//     for a standard error of 0) while the row holds one measurement
// A column that no measurement filled holds 0.
struct TDistanceData {
    bool merge = false;
    TpairPoints pairs;
    twoarray values;
    // The station at which each row's first measurement was taken: a later measurement
    // joins the row only from the other end.
    oneArrayInt firstFrom;
};

// Azimuths: pairs (station, target); rows [azimuth in radians, standard error in
// arcseconds (0: the azimuth is fixed), 0]. Never merged.
using TAzimuthData = TDistanceData;

// A side-point mark: station, target and side point (-1 when the name is no point of
// the network).
struct TbesideData {
    std::int32_t station = -1;
    std::int32_t target = -1;
    std::int32_t side = -1;
};
using TbesideDatas = std::vector<TbesideData>;

// True when merged row k holds a single measurement.
bool HoldsOneMeasurement(const TDistanceData& data, std::size_t k);
