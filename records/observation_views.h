#pragma once
// Views of a station's raw records, one kind of observation at a time: the
// directions of each set, and the zenith angles, slope distances and horizontal
// distances with height differences of each target over all sets, with the
// atmospheric, prism and eccentric corrections where asked. Every value keeps
// the set and record it came from, so a finding can be written back to the
// right status byte.
//
// includeFlagged: statuses up to 254 take part, otherwise only up to 10;
// 255 never does. The marker -1 means "no value".

#include <cstdint>

#include "foundation/value_types.h"
#include "records/observation_records.h"

// One kind (KindDirection, KindZenith, KindDistance) of record r in set s as
// {face left, face right, mean}; -1 for each value that is absent.
//   validOnly: nothing from a discarded set or observation, and only distance
//              readings above 0 enter a face mean.
//   applyCorrections: distances through CorrectSlopeDistance, directions
//              through the eccentric offset of the prism.
coor_3 GetObservationValues(int s, int r, std::uint8_t kind, const TstnSurveydata& data, bool validOnly,
                            bool applyCorrections);

// Slope distance D re-reduced from the set's weather (t1, p1) to the target's
// (t2, p2) with the coefficient B, then corrected by the prism's longitudinal
// correction x (mm), the instrument prism constant k (mm) and its ppm.
double CorrectSlopeDistance(double D, double atmosB, float setTemperature, float setPressure,
                            float targetTemperature, float targetPressure, double instPrismConstant,
                            double instPpm, double prismLongitudinal);

// The usable directions of set s in record order, with (left, right) the first
// reading of each face; no eccentric correction.
TDirSvy1Set BuildDirectionRound(int s, bool includeFlagged, const TstnSurveydata& data);
// The same, each direction turned by e / D for a transverse prism offset e, with
// D the target's horizontal distance from the table (key id, value metres).
TDirSvy1Set BuildDirectionRoundCorrected(int s, bool includeFlagged, const TIntFloat2s& distances,
                                         const TstnSurveydata& data);
// Every set whose round holds more than one direction, in set order.
TDirsvydatas BuildDirectionRounds(bool includeFlagged, const TstnSurveydata& data);
TDirsvydatas BuildDirectionRoundsCorrected(bool includeFlagged, const TIntFloat2s& distances,
                                           const TstnSurveydata& data);

// One group per target id, in order of first occurrence over all sets and records.
TZsvydatas BuildZenithByTarget(bool includeFlagged, const TstnSurveydata& data);
TZsvydatas BuildDistanceByTarget(bool includeFlagged, const TstnSurveydata& data);
Tzdsvydatas BuildZenithDistanceByTarget(bool includeFlagged, const TstnSurveydata& data);

// One target's group of the views above.
TZsvy1pnt ZenithsOfTarget(std::int32_t id, bool includeFlagged, const TstnSurveydata& data);
TZsvy1pnt DistancesOfTarget(std::int32_t id, bool includeFlagged, bool validOnly, const TstnSurveydata& data);
Tzdvalues ZenithDistanceOfTarget(std::int32_t id, bool includeFlagged, const TstnSurveydata& data);

// result of every entry := its mean zenith angle (toMean) or its index error (").
void SetZenithResults(TZsvydatas& view, bool toMean);

// {first face-left direction, first face-right direction}; {0, 0} when nH = 0.
coor_2 FirstDirectionPair(const TgeneralSurvey& record);
// Slope-distance readings of face 1 (left), 2 (right) or 3 (both), in array order.
onearray DistanceReadings(const TgeneralSurvey& record, std::uint8_t face);
// value of the first element keyed id; 0 when none.
double LookupDistance(std::int32_t id, const TIntFloat2s& distances);

// The record whose prism corrections apply to record r of a set. The closing
// record of a set is stored without a prism; it takes the corrections of the
// set's first record of the same target, so opening and closing agree.
int PrismRecordIndex(const Tgeneral1Set& set, int r);
