#pragma once
// What has to be observed again after the tolerance checks. Directions are
// re-measured set-wise (the flagged targets with the set's zero target, the whole
// set, or every set when too much is flagged); zenith angles and slope distances
// target-wise, one task per needed repetition. Locations are in the view
// coordinates the checks report; only their two indices matter here.

#include "foundation/value_types.h"
#include "records/observation_records.h"

// One row per direction re-measure set: the target ids in observation order.
twoarrayInt SelectDirectionRemeasure(const TDirsvydatas& view, const TsvydataLocations& directionLocations,
                                     const TsvydataLocations& twoCLocations);

// One row (id, 1, 1) per needed repetition of a target's zenith angle and slope
// distance, targets in the order first counted. Ids of the index-error and
// zenith locations come from the zenith view, of the distance locations from the
// distance view.
twoarrayInt SelectZenithDistanceRemeasure(const TZsvydatas& zenithView, const TZsvydatas& distanceView,
                                          const TsvydataLocations& indexErrorLocations,
                                          const TsvydataLocations& zenithLocations,
                                          const TsvydataLocations& distanceLocations);
