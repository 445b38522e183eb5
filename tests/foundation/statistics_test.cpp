/*
 * Checks the series statistics: outliers judged against the median, the mean, the
 * minimum-mean-maximum triple and the index of an extreme value. An empty series gives NoValue in
 * every numeric result and index -1, so callers must test with IsNoValue rather than compare
 * numbers.
 */
#include <gtest/gtest.h>

#include "foundation/statistics.h"

namespace {

using Texts = std::vector<std::string>;

TEST(Statistics, OutliersByMedian)
{
    struct Case {
        const char* what;
        double tol;
        onearray values;
        Texts outliers;
    };
    const Case cases[] = {
        {"one far value", 4, {10, 11, 17}, {"2"}},
        {"spread within tolerance", 4, {10, 11, 13}, {}},
        {"negative tolerance as its size", -4, {10, 11, 17}, {"2"}},
        {"single value", 4, {100}, {}},
        {"empty", 4, {}, {}},
        {"even count, both ends", 2, {0, 1, 2, 3}, {"0", "3"}},
        {"spread equal to tolerance", 3, {0, 1, 2, 3}, {}},
        // Exactly half the tolerance from the median is not an outlier.
        {"at half the tolerance", 4, {9, 11, 13, 14}, {"0"}},
        {"input order kept", 1, {5, 0, 2, 2, 9}, {"0", "1", "4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(OutliersByMedian(c.tol, c.values), c.outliers);
    }
}

TEST(Statistics, MeanExtremes)
{
    EXPECT_DOUBLE_EQ(MeanOf({1, 2, 3, 4}), 2.5);
    // x, y and z hold minimum, mean and maximum; here the mean of {3, −1, 7, 3} is 12 / 4 = 3.
    const coor_3 m = MinMeanMax({3, -1, 7, 3});
    EXPECT_EQ(m.x, -1);
    EXPECT_EQ(m.y, 3);
    EXPECT_EQ(m.z, 7);

    // The flag selects the minimum when true and the maximum when false. A tie reports its first
    // index: 1 in {1, 5, 5} and 1 in {4, 2, 9, 2}.
    const TIntFloat hi = ExtremeIndex(false, {1, 5, 5});
    EXPECT_EQ(hi.index, 1);
    EXPECT_EQ(hi.value, 5);
    const TIntFloat lo = ExtremeIndex(true, {4, 2, 9, 2});
    EXPECT_EQ(lo.index, 1);
    EXPECT_EQ(lo.value, 2);
}

TEST(Statistics, EmptySeriesHasNoValue)
{
    EXPECT_TRUE(IsNoValue(MeanOf({})));
    const coor_3 m = MinMeanMax({});
    EXPECT_TRUE(IsNoValue(m.x));
    EXPECT_TRUE(IsNoValue(m.y));
    EXPECT_TRUE(IsNoValue(m.z));
    const TIntFloat e = ExtremeIndex(true, {});
    EXPECT_EQ(e.index, -1);
    EXPECT_TRUE(IsNoValue(e.value));
}

}  // namespace
