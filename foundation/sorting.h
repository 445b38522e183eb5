#pragma once
// Sort permutations by a plain exchange sort. The exchange sort is not stable, and callers
// (set checks, file lists by time) depend on its exact tie order, so keep the scheme.

#include "foundation/value_types.h"

// The permutation of 0..n-1 that orders values ascending (or descending).
oneArrayInt SortIndex(bool ascending, const onearray& values);
// The input indexes ordered by value, largest first.
oneArrayInt SortIntDescIndex(const oneArrayInt& values);
oneArrayInt SortFloatIndex(const onearray& values);
