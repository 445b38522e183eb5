/*
 * Checks small shared value helpers: a kind derived from a point code, stepping a value round a
 * closed range, point lookup that folds letter case, the NoValue marker, and shared constants. It
 * also checks the fixed-size name and remark texts of TKorviPoint, which cut long input at whole
 * UTF-8 characters.
 */
#include "foundation/value_types.h"

#include <gtest/gtest.h>

#include <cstring>

// From the table: 0 gives 0, 1 to 9 give 1, multiples of ten give 2, and any other code from 10 up
// gives 3. KorviPointCodeKind applies the same rule to a point's code.
TEST(ValueTypes, CodeDigitsKind) {
    const struct { int code; int kind; } cases[] = {
        {0, 0}, {5, 1}, {50, 2}, {55, 3}, {100, 2}, {105, 3}, {255, 3}, {10, 2}, {9, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CodeDigitsKind(static_cast<std::uint8_t>(c.code)), c.kind) << "code " << c.code;
    }
    TKorviPoint p;
    p.code = 55;
    EXPECT_EQ(KorviPointCodeKind(p), 3);
}

// The bounds may come in either order. The value is first clamped into the range, then moved by
// one, and stepping past either end wraps to the other, so 5 up in [1, 5] gives 1. Equal bounds
// never move.
TEST(ValueTypes, CycleStepWrapsAndClamps) {
    const struct { int value, a, b; bool up; int expected; } cases[] = {
        {5, 1, 5, true, 1},   // past the top wraps to the bottom
        {1, 5, 1, false, 5},  // bounds in either order
        {9, 1, 5, true, 1},   // clamped to 5 first
        {0, 1, 5, false, 5},  // clamped to 1 first
        {3, 1, 5, true, 4},
        {3, 5, 1, false, 2},
        {2, 2, 2, true, 2},
        {2, 2, 2, false, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CycleStep(c.value, c.a, c.b, c.up), c.expected)
            << c.value << " in [" << c.a << "," << c.b << "] " << (c.up ? "up" : "down");
    }
}

namespace {
// Builds a point with only a name and X set, for lookup tests.
TKorviPoint Point(const char* name, double x = 0) {
    TKorviPoint p;
    p.name = name;
    p.X = x;
    return p;
}
}  // namespace

// Only ASCII letters are folded, and the whole name must match. "P1" therefore finds "p1" at index
// 1 before "P1" at 2, a Chinese name matches byte for byte, and "p" finds nothing.
TEST(ValueTypes, IndexOfKorviPointFoldsAsciiOnly) {
    const TKorviPoints points = {Point("A"), Point("p1", 1), Point("P1", 2), Point("点1")};
    EXPECT_EQ(IndexOfKorviPoint(points, "P1"), 1);  // the first of two equal names
    EXPECT_EQ(FindKorviPoint(points, "p1"), 1);
    EXPECT_EQ(IndexOfKorviPoint(points, "点1"), 3);
    EXPECT_EQ(IndexOfKorviPoint(points, "P2"), -1);
    EXPECT_EQ(IndexOfKorviPoint(points, "p"), -1);
    EXPECT_EQ(IndexOfKorviPoint({}, "P1"), -1);
}

// NaN never compares equal to itself, so the marker is checked by its bits, and 0.0 must still
// count as a value.
TEST(ValueTypes, NoValueIsTheQuietNan) {
    const double nv = NoValue();
    std::uint64_t bits = 0;
    std::memcpy(&bits, &nv, sizeof bits);
    EXPECT_EQ(bits, 0xFFF8000000000000ULL);
    EXPECT_TRUE(IsNoValue(NoValue()));
    EXPECT_FALSE(HasValue(NoValue()));
    EXPECT_TRUE(HasValue(0.0));
    EXPECT_FALSE(IsNoValue(0.0));
}

// A name keeps at most 16 bytes, and a multi-byte character that would cross the limit is dropped
// whole, never split.
TEST(ValueTypes, KorviPointTextsAreCutAtWholeCharacters) {
    const struct { std::string in; std::string name; } names[] = {
        {"P1", "P1"},
        {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP"},
        // six 3-byte characters (18 bytes): five fit in 16 bytes
        {"控制点一二三", "控制点一二"},
        {"A控制点一二三", "A控制点一二"},  // 1 + 15 bytes fit exactly
        {"AB控制点一二三", "AB控制点一"},  // the fifth character would end at byte 17
    };
    for (const auto& c : names) {
        TKorviPoint p;
        p.name = c.in;
        EXPECT_EQ(p.name.str(), c.name) << c.in;
        EXPECT_LE(p.name.size(), 16u);
    }

    // A remark keeps at most 80 bytes: 26 three-byte characters take 78, and a 27th would end at
    // byte 81.
    std::string remark;
    for (int i = 0; i < 30; ++i) remark += "备";  // 90 bytes
    TKorviPoint p;
    p.remark = remark;
    EXPECT_EQ(p.remark.size(), 78u);  // 26 whole characters
    p.remark = std::string(100, 'x');
    EXPECT_EQ(p.remark.str(), std::string(80, 'x'));

    // Copies carry the cut texts and the numbers.
    p.name = "P7";
    p.X = 1.5;
    const TKorviPoint q = p;
    EXPECT_EQ(q.name, "P7");
    EXPECT_EQ(q.X, 1.5);
    EXPECT_EQ(KorviPointXY(q).x, 1.5);
}

TEST(ValueTypes, Constants) {
    EXPECT_EQ(DataFieldSeparator, ',');
    EXPECT_EQ(std::string("X") + CrLf, "X\r\n");
    EXPECT_EQ(PpmFactor, 1e-6);
    // Both the order and the count of the six separators are fixed.
    const std::string_view expected[] = {"\t", ",", " ", ";", ":", "|"};
    ASSERT_EQ(SeparatorChars.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(SeparatorChars[i], expected[i]);
}
