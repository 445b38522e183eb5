#include "records/set_reduction.h"

#include <gtest/gtest.h>

#include "foundation/angles.h"
#include "foundation/number_text.h"

namespace {

std::string Fmt(double v, int decimals) { return FloatToStrFmt(v, 12, decimals); }

// A direction entry whose face mean is `mean` (d.mmss), 2C zero.
Tdirsvyvalue Dir(std::int32_t id, double mean) {
    Tdirsvyvalue e;
    e.id = id;
    e.left = mean;
    e.right = RadToDms(DmsToRad(mean) + Pi);
    return e;
}

}  // namespace

TEST(SetReduction, FaceCombinations) {
    const struct { const char* what; double (*f)(double, double); double a, b; int decimals; const char* expected; } cases[] = {
        {"mean", DirectionMean, 45.3010, 225.3020, 6, "45.301500"},
        {"mean across 0", DirectionMean, 359.5958, 180.0000, 6, "359.595900"},
        {"mean across 0, other side", DirectionMean, 0.0002, 179.5958, 6, "0.000000"},
        {"2C +", TwoC, 0.0010, 180.0000, 4, "10.0000"},
        {"2C -", TwoC, 0.0000, 180.0010, 4, "-10.0000"},
        {"2C", TwoC, 45.3010, 225.3020, 4, "-10.0000"},
        {"2C of faces either side of 0", TwoC, 359.5950, 180.0010, 4, "-20.0000"},
        {"index error", IndexError, 88.0000, 272.0010, 4, "5.0000"},
        {"zenith", ZenithMean, 88.0000, 272.0010, 6, "87.595500"},
        {"reduced across 0", ReducedDirection, 10.0000, 350.0000, 6, "20.000000"},
        {"reduced to itself", ReducedDirection, 123.4512, 123.4512, 6, "0.000000"},
    };
    for (const auto& c : cases) EXPECT_EQ(Fmt(c.f(c.a, c.b), c.decimals), c.expected) << c.what;
}

TEST(SetReduction, ChooseZeroDirection) {
    // Counts A 3, B 3, C 2 with A seen first: A.
    const TDirsvydatas view{{Dir(1, 0), Dir(2, 10), Dir(1, 0.0001)}, {Dir(2, 20), Dir(1, 0), Dir(3, 30)}, {Dir(3, 5), Dir(2, 1)}};
    EXPECT_EQ(ChooseZeroDirection(view), 1);
    EXPECT_EQ(ChooseZeroDirection({{Dir(4, 0)}, {Dir(4, 10)}}), -1);  // one single target
    EXPECT_EQ(ChooseZeroDirection({}), -1);
    TDirsvydatas single{{Dir(4, 0)}, {Dir(4, 10)}};
    EXPECT_TRUE(StationDirectionValues(single).empty());
    TDirsvydatas empty;
    EXPECT_TRUE(StationDirectionValues(empty).empty());
}

TEST(SetReduction, ClosedSetTakesTheMeanOfOpeningAndClosingAcrossZero) {
    TDirSvy1Set set{Dir(1, 0.0002), Dir(2, 45.0000), Dir(1, 359.5958)};
    ReduceRoundToZero(set, -1);
    EXPECT_EQ(Fmt(set[0].result, 6), "0.000000");
    EXPECT_EQ(Fmt(set[2].result, 6), "0.000000");
    EXPECT_EQ(Fmt(set[1].result, 6), "45.000000");  // zero 0d00'00"

    // A set without the chosen zero target is reduced to its own first entry.
    TDirSvy1Set other{Dir(5, 100.0000), Dir(6, 130.0000)};
    ReduceRoundToZero(other, 1);
    EXPECT_EQ(Fmt(other[1].result, 6), "30.000000");
    TDirSvy1Set none;
    ReduceRoundToZero(none, 1);  // nothing to do, nothing read
}

TEST(SetReduction, StationDirections) {
    // P reads 10d00'00" and 10d00'04" after reduction; Q 359d59'58" and 0d00'02";
    // the third set lacks the zero target and adds nothing.
    TDirsvydatas view{{Dir(1, 50.0000), Dir(2, 60.0000), Dir(3, 49.5958)},
                      {Dir(1, 80.0000), Dir(2, 90.0004), Dir(3, 80.0002)},
                      {Dir(4, 10.0000), Dir(5, 20.0000)}};
    const TIntFloat2s table = StationDirectionValues(view);
    ASSERT_EQ(table.size(), 3u);
    const struct { std::int32_t id; int count; const char* value; } expected[] = {
        {1, 2, "0.000000"}, {2, 2, "10.000200"}, {3, 2, "0.000000"}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(table[i].key, expected[i].id);
        EXPECT_EQ(table[i].count, expected[i].count);
        EXPECT_EQ(Fmt(table[i].value, 6), expected[i].value) << expected[i].id;
    }
    // The view was reduced in place, the set without the zero to its own first entry.
    EXPECT_EQ(Fmt(view[2][1].result, 6), "10.000000");
    EXPECT_EQ(IndexOfKey(3, table), 2);
    EXPECT_EQ(IndexOfKey(9, table), -1);
}

TEST(SetReduction, StationZenithDistanceAndHorizontalValues) {
    TZsvyvalue z1;
    z1.id = 4;
    z1.result = 88.0000;
    TZsvyvalue z2 = z1;
    z2.result = 88.0004;
    EXPECT_EQ(Fmt(StationZenithValues({{z1, z2}})[0].value, 6), "88.000200");
    EXPECT_TRUE(StationZenithValues({}).empty());

    TZsvyvalue d1;
    d1.id = 4;
    d1.result = 100.0010;
    d1.instHeight = 1.5;
    d1.targetHeight = 1.2;
    TZsvyvalue d2 = d1;
    d2.result = 100.0030;
    d2.instHeight = 1.6;
    const TIntFloat2s dist = StationDistanceValues({{d1, d2}});
    ASSERT_EQ(dist.size(), 1u);
    EXPECT_EQ(Fmt(dist[0].value, 4), "100.0020");
    EXPECT_EQ(dist[0].count, 2);
    EXPECT_DOUBLE_EQ(dist[0].value2, 1.5 - 1.2);  // the first entry's heights

    TZDvalue h1;
    h1.id = 7;
    h1.horizDistance = 99.0;
    h1.heightDiff = 1.0;
    TZDvalue h2 = h1;
    h2.horizDistance = 101.0;
    h2.heightDiff = 2.0;
    const TIntFloat2s hv = StationHorizontalValues({{}, {h1, h2}});
    ASSERT_EQ(hv.size(), 2u);
    EXPECT_EQ(hv[0].key, 0);  // the empty group keeps its place, all zero
    EXPECT_EQ(hv[0].count, 0);
    EXPECT_EQ(hv[1].key, 7);
    EXPECT_EQ(hv[1].count, 2);
    EXPECT_DOUBLE_EQ(hv[1].value, 100.0);
    EXPECT_DOUBLE_EQ(hv[1].value2, 1.5);
}
