#pragma once
// The tolerance checks of one station. Every check gathers groups of values from
// a view, applies the median rule (OutliersByMedian) with one tolerance and
// reports the observations too far from their group's median. The between-set
// checks report view locations with status 254; the converters turn them into
// set coordinates and ApplyObservationStatus writes them into the station.
//
// Tolerances: arc seconds, the distance check millimetres.

#include <cstdint>
#include <string>
#include <vector>

#include "records/meas_limits.h"
#include "records/observation_records.h"

// Positions (decimal text) of the set's directions whose 2C is an outlier.
// Writes no status.
std::vector<std::string> CheckRound2C(double tol, const TDirSvy1Set& set);

// 2C of each target over all sets of the view.
TsvydataLocations Check2CBetweenRounds(double tol, const TDirsvydatas& view);
// Reduced directions of each target over all sets: every set is reduced to its
// own first direction, which, like the first target of the first set, is never
// checked. Overwrites the view's result fields.
TsvydataLocations CheckDirectionsBetweenRounds(double tol, TDirsvydatas& view);
// Index errors of each target over all sets of the zenith view.
TsvydataLocations CheckIndexErrors(double tol, const TZsvydatas& view);
// Mean zenith angles of each target over all sets.
TsvydataLocations CheckZenithBetweenRounds(double tol, const TZsvydatas& view);
// Mean slope distances (the view's result) of each target over all sets.
TsvydataLocations CheckDistancesBetweenRounds(double tol, const TZsvydatas& view);

// View locations to set coordinates (set index, record index), status kept.
// A location that names no entry of the view is dropped.
TsvydataLocations DirectionLocationsToStation(const TDirsvydatas& view, const TsvydataLocations& locations);
TsvydataLocations ZenithLocationsToStation(const TZsvydatas& view, const TsvydataLocations& locations);

// Writes each location's status into the kind's status byte of that record
// (KindDirection statusH, KindZenith statusV, KindDistance statusS; another kind
// writes nothing). Later locations overwrite earlier ones. A discarded
// observation (255) stays discarded; locations outside the data are skipped.
void ApplyObservationStatus(TstnSurveydata& data, std::uint8_t kind, const TsvydataLocations& locations);

// The findings of a full station check, in view coordinates.
struct TStationCheckFindings {
    TsvydataLocations twoC;        // between-set 2C (byte 3)
    TsvydataLocations directions;  // between-set directions (byte 5)
    TsvydataLocations indexErrors; // index errors (byte 7)
    TsvydataLocations zeniths;     // between-set zenith angles (byte 8)
    TsvydataLocations distances;   // between-set slope distances (byte 12, mm)

    bool Empty() const noexcept {
        return twoC.empty() && directions.empty() && indexErrors.empty() && zeniths.empty() && distances.empty();
    }
};

// The five between-set checks with the limits of the settings record. The
// direction view's result fields are overwritten (reduced directions).
TStationCheckFindings RunStationChecks(const TMeasLimits& limits, TDirsvydatas& directionView,
                                       const TZsvydatas& zenithView, const TZsvydatas& distanceView);

// Writes the findings into the station in the order the run and the check window
// use: directions then 2C (kind 1), index errors then zenith angles (kind 2),
// distances (kind 3).
void ApplyStationFindings(TstnSurveydata& data, const TDirsvydatas& directionView, const TZsvydatas& zenithView,
                          const TZsvydatas& distanceView, const TStationCheckFindings& findings);
