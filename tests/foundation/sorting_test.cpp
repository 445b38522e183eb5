/*
 * Checks the index sorts, which return the positions of the values in sorted order rather than the
 * values themselves. SortIndex is not stable, and the table pins the exact tie order it produces,
 * so a change of algorithm shows up at once. The largest-first sorts for doubles and ints must
 * agree on the same data.
 */
#include <gtest/gtest.h>

#include "foundation/sorting.h"

namespace {

TEST(Sorting, SortIndexKeepsTheExchangeTieOrder)
{
    struct Case {
        bool ascending;
        onearray values;
        oneArrayInt order;
    };
    // Trace {2, 2, 1} ascending: the 1 at index 2 comes first, then the equal 2s come out as index
    // 1 before index 0.
    const Case cases[] = {
        {true, {3, 1, 2}, {1, 2, 0}},
        {false, {3, 1, 2}, {0, 2, 1}},
        {true, {5, 5}, {0, 1}},
        {true, {}, {}},
        {true, {7}, {0}},
        // Not stable: the two 2s come out as 1 before 0.
        {true, {2, 2, 1}, {2, 1, 0}},
        {false, {1, 1, 2}, {2, 1, 0}},
        {true, {3, 3, 1, 3}, {2, 1, 0, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.values));
        EXPECT_EQ(SortIndex(c.ascending, c.values), c.order);
    }
}

TEST(Sorting, LargestFirstIndexes)
{
    struct Case {
        onearray values;
        oneArrayInt order;
    };
    // Ties are not handled alike: {4, 4, 4} keeps input order, while {1, 1, 2} gives 2, 1, 0.
    const Case cases[] = {
        {{3, 1, 2}, {0, 2, 1}},
        {{1, 1, 2}, {2, 1, 0}},
        {{4, 4, 4}, {0, 1, 2}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.values));
        EXPECT_EQ(SortFloatIndex(c.values), c.order);
        // The same values converted to ints must produce the same order from the int version.
        oneArrayInt ints(c.values.begin(), c.values.end());
        EXPECT_EQ(SortIntDescIndex(ints), c.order);
    }
    // Day counts of station files: latest first.
    EXPECT_EQ(SortFloatIndex({42799.5, 42800.25, 42799.75}), (oneArrayInt{1, 2, 0}));
}

}  // namespace
