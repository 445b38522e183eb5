/*
 * Computes summary figures of a series of doubles: the mean, the extremes and the positions of
 * values far from the median. The outlier rule gets the order from SortIndex and reads the range
 * and median through that permutation, leaving the input as it is.
 */
#include "foundation/statistics.h"

#include <cmath>
#include <cstddef>

#include "foundation/number_text.h"
#include "foundation/sorting.h"

namespace {

double SumOf(const onearray& values)
{
    double s = 0.0;
    for (double v : values)
        s = s + v;
    return s;
}

}  // namespace

double MeanOf(const onearray& values)
{
    if (values.empty())
        return NoValue();
    return SumOf(values) / static_cast<double>(values.size());
}

coor_3 MinMeanMax(const onearray& values)
{
    if (values.empty())
        return coor_3{NoValue(), NoValue(), NoValue()};
    double lo = values[0];
    double hi = values[0];
    for (double v : values) {
        if (v < lo)
            lo = v;
        if (v > hi)
            hi = v;
    }
    return coor_3{lo, MeanOf(values), hi};
}

TIntFloat ExtremeIndex(bool smallest, const onearray& values)
{
    if (values.empty())
        return TIntFloat{-1, NoValue()};
    TIntFloat best{0, values[0]};
    for (std::size_t i = 1; i < values.size(); ++i)
        if (smallest ? values[i] < best.value : values[i] > best.value)
            best = TIntFloat{static_cast<std::int32_t>(i), values[i]};
    return best;
}

std::vector<std::string> OutliersByMedian(double tol, const onearray& values)
{
    std::vector<std::string> out;
    const double half = std::fabs(tol / 2.0);
    const std::size_t n = values.size();
    // A single value or none has no spread, so nothing is reported.
    if (n < 2)
        return out;
    const oneArrayInt idx = SortIndex(true, values);
    const double range = std::fabs(values[static_cast<std::size_t>(idx[n - 1])]
                                   - values[static_cast<std::size_t>(idx[0])]);
    // Written as a negation so a NaN range also returns empty. Example {1, 2, 10} with tol 4:
    // range 9 > 4, median 2, half 2, and only |10 - 2| = 8 exceeds it, giving {"2"}.
    if (!(range > std::fabs(tol)))
        return out;
    // An even count averages the two middle values, e.g. {1, 2, 3, 10} gives (2 + 3) / 2 = 2.5.
    const double median =
        n % 2 == 1 ? values[static_cast<std::size_t>(idx[(n - 1) / 2])]
                   : (values[static_cast<std::size_t>(idx[n / 2 - 1])]
                      + values[static_cast<std::size_t>(idx[n / 2])])
                         / 2.0;
    for (std::size_t i = 0; i < n; ++i)
        if (std::fabs(values[i] - median) > half)
            out.push_back(IntText(static_cast<long long>(i)));
    return out;
}
