// The hand-worked station S1 (tests/records/hand_station.h), reduced by the
// rules of the records library and written to its file.
//
// Worked by hand:
//   slope A (100.0005 + 100.0007) / 2 = 100.0006
//   slope B (150.0010 - 0.030 + 150.0008 - 0.030) / 2 = 149.9709
//   slope C set 1: faces 200.0005 and 200.0020 (the 0 reading is left out),
//           set 2: 200.0009; station 200.001075 -> 200.0011
//   zenith A 87d59'55" and 87d59'59" -> 87d59'57"; B 90d10'00.5"; C 91d00'01"
//   HD A = 100.0006 sin(87d59'57") per set, mean 99.9396; dH adds the
//           curvature and 1.5 - 1.2 m: 3.7922
//   eccentric turn of A: 0.010 / 99.93963 rad = 20.6389"
//   set 1 zero: 0d00'15" + 20.6389" (opening and closing alike) = 0d00'35.6389"
//           B 45d30'15" - zero = 45d29'39.3611", C 119d59'26.3611"
//   set 2 zero: (90d00'05" + 90d00'06") / 2 + 20.6389" = 90d00'26.1389"
//           B 45d29'41.8611", C 119d59'26.8611"
//   station B 45d29'40.6111" -> 45.294061, C 119d59'26.6111" -> 119.592661

#include <gtest/gtest.h>

#include "foundation/angles.h"
#include "foundation/field_split.h"
#include "foundation/number_text.h"
#include "records/observation_views.h"
#include "records/set_reduction.h"
#include "records/station_file_writer.h"
#include "tests/records/hand_station.h"
#include "tests/records/line_compare.h"

namespace {

std::string Fmt(double v, int decimals) { return FloatToStrFmt(v, 12, decimals); }

const TIntFloat2& Entry(const TIntFloat2s& table, std::int32_t id) {
    const int k = IndexOfKey(id, table);
    EXPECT_GE(k, 0) << "id " << id;
    static const TIntFloat2 none;
    return k < 0 ? none : table[static_cast<std::size_t>(k)];
}

}  // namespace

TEST(HandStation, ReducesToTheHandWorkedValues) {
    const HandStationData h = HandStation();

    const TIntFloat2s slope = StationDistanceValues(BuildDistanceByTarget(false, h.data));
    const TIntFloat2s zenith = StationZenithValues(BuildZenithByTarget(false, h.data));
    const TIntFloat2s horiz = StationHorizontalValues(BuildZenithDistanceByTarget(false, h.data));
    TDirsvydatas dirView = BuildDirectionRoundsCorrected(false, horiz, h.data);
    ASSERT_EQ(dirView.size(), 2u);
    EXPECT_EQ(ChooseZeroDirection(dirView), 1);

    // The eccentric zero target is turned in its opening and its closing entry alike.
    for (std::size_t s = 0; s < 2; ++s) {
        const double turn = DmsToRad(dirView[s].front().left) - DmsToRad(h.data[s].targets[0].readings[0]);
        const double turnClosing = DmsToRad(dirView[s].back().left) - DmsToRad(h.data[s].targets[3].readings[0]);
        EXPECT_NEAR(turn * Rho, 20.6389, 0.0001);
        EXPECT_NEAR(turnClosing * Rho, 20.6389, 0.0001);
    }
    // Zero directions: the mean of opening and closing.
    EXPECT_EQ(Fmt(DirectionMean(dirView[0].front().left, dirView[0].front().right), 6), "0.003564");
    EXPECT_EQ(Fmt(DirectionMean(dirView[0].back().left, dirView[0].back().right), 6), "0.003564");
    EXPECT_EQ(Fmt(DirectionMean(dirView[1].front().left, dirView[1].front().right), 6), "90.002564");
    EXPECT_EQ(Fmt(DirectionMean(dirView[1].back().left, dirView[1].back().right), 6), "90.002664");

    const TIntFloat2s dir = StationDirectionValues(dirView);
    // Reduced directions per set (the view is reduced in place).
    const struct { std::size_t set, entry; const char* reduced; } reduced[] = {
        {0, 0, "0.000000"}, {0, 1, "45.293936"}, {0, 2, "119.592636"}, {0, 3, "0.000000"},
        {1, 0, "0.000000"}, {1, 1, "45.294186"}, {1, 2, "119.592686"}, {1, 3, "0.000000"},
    };
    for (const auto& r : reduced) {
        EXPECT_EQ(Fmt(dirView[r.set][r.entry].result, 6), r.reduced) << "set " << r.set << " entry " << r.entry;
    }

    const struct { std::int32_t id; const char *dir, *zen, *slope, *hd, *dh; int nDir; } expected[] = {
        {1, "0.000000", "87.595700", "100.0006", "99.9396", "3.7922", 4},
        {2, "45.294061", "90.100050", "149.9709", "149.9703", "-0.2348", 2},
        {3, "119.592661", "91.000100", "200.0011", "199.9706", "-3.3883", 2},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.id);
        EXPECT_EQ(Fmt(Entry(dir, e.id).value, 6), e.dir);
        EXPECT_EQ(Entry(dir, e.id).count, e.nDir);
        EXPECT_EQ(Fmt(Entry(zenith, e.id).value, 6), e.zen);
        EXPECT_EQ(Entry(zenith, e.id).count, 2);
        EXPECT_EQ(Fmt(Entry(slope, e.id).value, 4), e.slope);
        EXPECT_EQ(Entry(slope, e.id).count, 2);
        EXPECT_EQ(Fmt(Entry(horiz, e.id).value, 4), e.hd);
        EXPECT_EQ(Fmt(Entry(horiz, e.id).value2, 4), e.dh);
        EXPECT_EQ(Entry(horiz, e.id).count, 2);
    }
}

TEST(HandStation, WritesTheExpectedFile) {
    const HandStationData h = HandStation();
    const std::vector<std::string> expected =
        LoadListIfExists(std::string(RONDAVO_TEST_DATA) + "/records/hand_station.txt");
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(SameLines(expected, StationToLines(h.points, h.header, h.data)));
}
