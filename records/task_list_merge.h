#pragma once
// Folds zenith-and-distance re-measure sets into direction re-measure sets that
// already visit the same target, so the target is observed once for both.

#include "foundation/value_types.h"

// A: direction sets, B: zenith-and-distance sets (one target line each). Each B
// set whose target stands in an A set turns that target's line into content
// "111" and adds one to the A header's zenith and distance counts; a second B set
// of the same target goes into a later A set. B sets that found no place are
// appended after A's sets. A's sets are changed in place; the result is A with
// the additions. Empty A gives B, empty B gives A.
TarrList MergeTaskLists(TarrList& directionLists, const TarrList& zenithDistanceLists);
