#pragma once
// The survey arithmetic of one station: face combinations, the choice of the
// zero direction, the reduction of every set to it, and the station value of
// every target over all sets. Angles in and out are d.mmss; pure functions.

#include <cstdint>

#include "foundation/value_types.h"
#include "records/observation_records.h"

// ---- face combinations -----------------------------------------------------------

// Mean of face left and face right, right across 0/360 degrees.
double DirectionMean(double left, double right);
// L - (R +- 180 deg) in arc seconds, in (-648000, 648000].
double TwoC(double left, double right);
// Vertical index error in arc seconds.
double IndexError(double zenithLeft, double zenithRight);
// Mean zenith angle (d.mmss).
double ZenithMean(double zenithLeft, double zenithRight);
// direction - zero in [0, 360) degrees (d.mmss).
double ReducedDirection(double direction, double zero);

// The same from faces already in radians (DmsToRad of the d.mmss values), for
// callers that need several combinations of one pair. DirectionMean's right
// face is taken as DmsToRad(right + 180) (d.mmss), as the d.mmss form does.
double DirectionMeanRad(double leftRad, double rightPlus180Rad);
double TwoCRad(double leftRad, double rightRad);
double IndexErrorRad(double zenithLeftRad, double zenithRightRad);
double ZenithMeanRad(double zenithLeftRad, double zenithRightRad);
// ReducedDirection with the zero already in radians (one conversion for a whole set).
double ReducedDirectionRad(double direction, double zeroRad);

// ---- zero direction and set reduction --------------------------------------------

// The id that occurs most often over all sets of the view (closing entries count
// too; the first seen wins a tie); -1 when fewer than two ids occur.
std::int32_t ChooseZeroDirection(const TDirsvydatas& view);

// Fills result of every entry: the direction reduced to the zero target (zeroId;
// -1: the set's own first entry). A set without that target is reduced to its
// first entry; a set closed on it takes the mean of opening and closing as zero.
void ReduceRoundToZero(TDirSvy1Set& set, std::int32_t zeroId);
void ReduceRoundsToZero(TDirsvydatas& view, std::int32_t zeroId);

// ---- station values per target (key = target id) -----------------------------------

// Station directions (value, d.mmss; value2 the reference in radians) over the
// sets that hold the zero target. Overwrites the view's result fields.
TIntFloat2s StationDirectionValues(TDirsvydatas& view);
// Mean zenith angles (value, d.mmss) from the entries' results, which must hold
// the mean zenith angles.
TIntFloat2s StationZenithValues(const TZsvydatas& view);
// Mean slope distances (value); value2 = instrument height minus target height
// of the target's first entry.
TIntFloat2s StationDistanceValues(const TZsvydatas& view);
// One element per group, in view order: mean horizontal distance (value) and
// height difference (value2); a group without members stays all zero (key 0).
TIntFloat2s StationHorizontalValues(const Tzdsvydatas& view);

// Index of the first element with that key; -1 when none.
int IndexOfKey(std::int32_t key, const TIntFloat2s& table);
