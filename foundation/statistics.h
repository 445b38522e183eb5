#pragma once
// Mean, extremes and the median-based outlier rule of the set checks. An empty series has
// no statistics: its results are NoValue (and index -1).

#include <string>
#include <vector>

#include "foundation/value_types.h"

// Sum in index order divided by the count.
double MeanOf(const onearray& values);
// {minimum, mean, maximum}.
coor_3 MinMeanMax(const onearray& values);
// {index, value} of the smallest (or largest) value; the first of equal extremes wins.
TIntFloat ExtremeIndex(bool smallest, const onearray& values);
// The indexes (as decimal text, in input order) of the values farther than |tol|/2 from
// the median, when the series spreads over more than |tol|; nothing otherwise.
std::vector<std::string> OutliersByMedian(double tol, const onearray& values);
