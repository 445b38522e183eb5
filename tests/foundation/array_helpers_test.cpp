/*
 * Tests the array helpers: sorted and unsorted appends, column extraction, index searches over
 * integer, column and text lists, and joining and reading numbers. Most checks are tables of cases
 * run through one helper each. Each case compares both the value the helper returns and the array
 * it changes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/array_helpers.h"

namespace {

using Texts = std::vector<std::string>;

TEST(ArrayHelpers, SortedAppendGoesAfterEquals)
{
    struct Case {
        oneArrayInt start;
        std::int32_t value;
        bool sorted;
        oneArrayInt result;
    };
    const Case cases[] = {
        {{1, 3}, 0, true, {0, 1, 3}},
        {{1, 3}, 3, true, {1, 3, 3}},
        {{1, 3}, 2, true, {1, 2, 3}},
        {{1, 3}, 9, true, {1, 3, 9}},
        {{}, 4, true, {4}},
        {{1, 3}, 0, false, {1, 3, 0}},
    };
    for (const Case& c : cases) {
        oneArrayInt arr = c.start;
        // AppendInt returns the new length. For example, sorted {1,3} with 2 gives 3 and {1,2,3},
        // while an unsorted append just puts 0 at the end.
        EXPECT_EQ(AppendInt(arr, c.value, c.sorted), static_cast<std::int32_t>(c.result.size()));
        EXPECT_EQ(arr, c.result);
    }

    // Equal values: the new one lands after them, which the bits show for -0 and +0.
    onearray f{-1.0, -0.0, 2.0};
    // -0.0 and 0.0 compare equal, so only signbit shows the order: f becomes {-1, -0, +0, 2}.
    EXPECT_EQ(AppendFloat(f, 0.0, true), 4);
    EXPECT_TRUE(std::signbit(f[1]));
    EXPECT_FALSE(std::signbit(f[2]));
    EXPECT_EQ(f[3], 2.0);

    TarrString s{"a"};
    EXPECT_EQ(AppendString(s, "b"), 1);  // the old length
    EXPECT_EQ(s, (TarrString{"a", "b"}));
}

TEST(ArrayHelpers, ColumnsAndSearches)
{
    const twoarrayInt table{{1, 2, 3}, {4}, {5, 6, 7}};
    // Column 2 of each row is taken; row {4} has no column 2, so it gives the filler -1.
    EXPECT_EQ(ColumnOf(2, -1, table), (oneArrayInt{3, -1, 7}));
    EXPECT_EQ(IntFloatIndexes({{4, 0.5}, {2, 1.5}}), (oneArrayInt{4, 2}));

    const oneArrayInt arr{5, 7, 5, 9};
    EXPECT_EQ(IndexOfInt(5, arr), 0);
    EXPECT_EQ(IndexOfInt(8, arr), -1);
    // The search starts at the given index, so from 1 it finds the second 5 at index 2. A start at
    // or past the end gives -1.
    EXPECT_EQ(IndexOfIntFrom(5, 1, arr), 2);
    EXPECT_EQ(IndexOfIntFrom(5, 3, arr), -1);
    EXPECT_EQ(IndexOfIntFrom(5, 10, arr), -1);

    EXPECT_EQ(IndexOfInColumn(6, 1, 0, table), 2);  // row 1 has no column 1
    // Starting at row 1 skips the 1 in row 0, so nothing is found.
    EXPECT_EQ(IndexOfInColumn(1, 0, 1, table), -1);
    EXPECT_EQ(IndexOfInColumn(4, 0, 0, table), 1);
}

TEST(ArrayHelpers, TextSearchFoldsAsciiOnly)
{
    const Texts list{"stn1", "P2", "p2", "点a", "ÄB"};
    struct Case {
        const char* text;
        bool caseSensitive;
        std::int32_t index;
    };
    // The case-insensitive "p2" finds the first match, "P2" at 1. "点A" matches "点a" because only
    // the ASCII letter is folded, while "äb" never matches "ÄB". Empty text finds nothing.
    const Case cases[] = {
        {"p2", true, 2},   {"p2", false, 1}, {"STN1", false, 0}, {"STN1", true, -1},
        {"点A", false, 3}, {"äb", false, -1}, {"", false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IndexOfText(list, c.text, c.caseSensitive), c.index);
        EXPECT_EQ(IndexOfStr(c.text, c.caseSensitive, list), c.index);
    }
}

TEST(ArrayHelpers, JoinAndReadNumbers)
{
    struct Case {
        std::int32_t count;
        onearray values;
        const char* text;
    };
    const Case cases[] = {
        {3, {1.5, 2}, "1.5,2,"},
        {2, {1, 2, 3}, "1,2"},
        {0, {1, 2}, "1"},
        {3, {}, ",,,"},
        {2, {-0.25, 1e-7}, "-0.25,0.0000001"},
    };
    // A count above the number of values pads with empty fields, so 3 from {1.5,2} ends in a
    // comma. 1e-7 is written out in fixed notation.
    for (const Case& c : cases)
        EXPECT_EQ(JoinFloats(',', c.count, c.values), c.text);

    // Blanks around a number are accepted, as is an exponent; unreadable or empty text becomes 0.
    EXPECT_EQ(StringsToFloats({"1.5", " 2 ", "x", "", "3e2"}), (onearray{1.5, 2, 0, 0, 300}));
}

}  // namespace
