/*
 * Exercises the views that turn a station's sets of target records into values and grouped lists.
 * GetObservationValues returns a triple of left-face value, right-face value and combined value,
 * with -1 marking anything absent or filtered out. The direction, zenith and distance builders
 * group such values by set or by target. CorrectSlopeDistance re-reduces a slope distance, and the
 * corrected variants apply prism offsets. A flag argument decides whether over-limit and
 * re-measure-wanted observations count; discarded ones drop out whenever only usable values are
 * asked for.
 */
#include "records/observation_views.h"

#include <gtest/gtest.h>

#include "foundation/angles.h"
#include "foundation/number_text.h"
#include "records/set_reduction.h"

namespace {

// A record with one direction, one zenith and nS distances per face.
TgeneralSurvey Record(std::int32_t id, double L, double R, double ZL, double ZR, std::vector<double> SL,
                      std::vector<double> SR, double height = 0.0) {
    // Readings go face by face, with n = ReadingsPerFace slots per face. The left face fills [0,
    // n) and the right face [n, 2n), each as direction, zenith, then the distances. The target
    // height stays in the last slot, where NewTargetRecord put it.
    TgeneralSurvey r = NewTargetRecord(id, 1, 1, static_cast<std::uint8_t>(SL.size()), height);
    const std::size_t n = static_cast<std::size_t>(ReadingsPerFace(r));
    r.readings[0] = L;
    r.readings[1] = ZL;
    r.readings[n] = R;
    r.readings[n + 1] = ZR;
    for (std::size_t j = 0; j < SL.size(); ++j) {
        r.readings[2 + j] = SL[j];
        r.readings[n + 2 + j] = SR[j];
    }
    return r;
}

// Wraps the records in a one-set station with instrument height 1.5 and the given set status,
// which the filters read.
TstnSurveydata OneSet(std::vector<TgeneralSurvey> records, std::uint8_t status = StatusNormal) {
    Tgeneral1Set s;
    s.status = status;
    s.instHeight = 1.5f;
    s.targets = std::move(records);
    return {s};
}

// Turn from one DMS-style reading to another, in arc seconds. The checks expect 0.0001 rad to come
// out as 20.6265", so Rho turns radians into seconds.
double TurnSeconds(double from, double to) { return (DmsToRad(to) - DmsToRad(from)) * Rho; }

void ExpectTriple(const coor_3& v, double x, double y, double z) {
    EXPECT_NEAR(v.x, x, 1e-9);
    EXPECT_NEAR(v.y, y, 1e-9);
    EXPECT_NEAR(v.z, z, 1e-9);
}

}  // namespace

TEST(ObservationViews, CorrectSlopeDistance) {
    // Atmospheric re-correction: D * 1e-6 * (B / 10000) * (760 / 1013.25) *
    // (p1 / (1 + t1 / 273.16) - p2 / (1 + t2 / 273.16)).
    const double ppm = (3891.0 / 10000) * (760 / 1013.25) * ((1013.25 - 1000.0) / (1 + 20.0 / 273.16));
    // Worked numbers: B = 3891 and a target pressure 13.25 hPa below the instrument's give 3.603
    // ppm, so 1000 m gains 3.603 mm. x is a prism offset in mm, so 500 - 0.030 = 499.97. k = 2 mm
    // and a 3 ppm scale add 0.002 + 0.003 m, and B = 0 cancels the weather term. Instrument
    // weather of 0, 0 skips the atmospheric part.
    const struct { const char* what; double D, B; float t1, p1, t2, p2; double k, ppm, x, expected; } cases[] = {
        {"same weather: the distance itself", 1234.5678, 3891, 20, 1013.25f, 20, 1013.25f, 0, 0, 0, 1234.5678},
        {"lower pressure at the target: +3.603 ppm", 1000, 3891, 20, 1013.25f, 20, 1000, 0, 0, 0, 1000 + ppm * 1e-3},
        {"prism -30 mm", 500, 3891, 20, 1013.25f, 20, 1013.25f, 0, 0, -30, 499.97},
        {"instrument constant and scale", 1000, 0, 12, 900, 30, 1000, 2, 3, 0, 1000.005},
        {"set without the instrument's weather: no re-reduction", 500, 3891, 0, 0, 12, 1013, 0, 0, -30, 499.97},
    };
    EXPECT_NEAR(ppm, 3.603, 0.0005);
    for (const auto& c : cases) {
        EXPECT_NEAR(CorrectSlopeDistance(c.D, c.B, c.t1, c.p1, c.t2, c.p2, c.k, c.ppm, c.x), c.expected, 1e-9)
            << c.what;
    }
}

TEST(ObservationViews, DistanceFaceMeans) {
    // x and y are the face means and z is the mean of the two face means. validOnly drops zero
    // readings, so the right face is 100.0030 and z = (100.0015 + 100.0030) / 2 = 100.00225.
    // Counting the zero gives 50.0015 and 75.0015. A face with nothing left reads -1, and z then
    // falls back to the other face.
    const struct { const char* what; std::vector<double> SL, SR; bool validOnly; double x, y, z; } cases[] = {
        {"zero reading left out", {100.0010, 100.0020}, {100.0030, 0}, true, 100.0015, 100.0030, 100.00225},
        {"every reading counts", {100.0010, 100.0020}, {100.0030, 0}, false, 100.0015, 50.0015, 75.0015},
        {"one face without a reading", {50.0}, {0.0}, true, 50.0, -1, 50.0},
        {"no reading at all", {0.0}, {0.0}, true, -1, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TstnSurveydata data = OneSet({Record(1, 0, 180, 90, 270, c.SL, c.SR)});
        ExpectTriple(GetObservationValues(0, 0, KindDistance, data, c.validOnly, false), c.x, c.y, c.z);
    }
    // Corrected, an absent face stays absent rather than becoming a correction.
    TgeneralSurvey r = Record(1, 0, 180, 90, 270, {50.0}, {0.0});
    // The -30 mm prism offset shortens 50.0 to 49.97 on the left face only, and DistancesOfTarget
    // shows the same. A target with no nonzero distance gives no entry at all.
    r.prismCorrection.x = -30;
    ExpectTriple(GetObservationValues(0, 0, KindDistance, OneSet({r}), true, true), 49.97, -1, 49.97);
    const TZsvy1pnt view = DistancesOfTarget(1, false, true, OneSet({r}));
    ASSERT_EQ(view.size(), 1u);
    EXPECT_EQ(view[0].right, -1.0);
    EXPECT_NEAR(view[0].result, 49.97, 1e-9);
    EXPECT_TRUE(DistancesOfTarget(1, false, true, OneSet({Record(1, 0, 180, 90, 270, {0.0}, {0.0})})).empty());
}

TEST(ObservationViews, DiscardedAndMissingObservations) {
    // In a discarded set every kind reads -1 while validOnly is set. With validOnly cleared the
    // values come back, so the filter alone hides them.
    const TstnSurveydata discarded = OneSet({Record(1, 10, 190, 88, 272.001, {100.0}, {100.0})}, StatusDiscarded);
    for (std::uint8_t kind : {KindDirection, KindZenith, KindDistance}) {
        ExpectTriple(GetObservationValues(0, 0, kind, discarded, true, false), -1, -1, -1);
        EXPECT_GT(GetObservationValues(0, 0, kind, discarded, false, false).z, 0.0);
    }
    TstnSurveydata one = OneSet({Record(1, 10, 190, 88, 272.001, {100.0}, {100.0})});
    // A discarded zenith status hides that kind only; the direction of the same record still reads
    // 10.
    one[0].targets[0].statusV = StatusDiscarded;
    ExpectTriple(GetObservationValues(0, 0, KindZenith, one, true, false), -1, -1, -1);
    EXPECT_EQ(GetObservationValues(0, 0, KindDirection, one, true, false).x, 10.0);
    // Outside the data, or a kind the record does not hold.
    ExpectTriple(GetObservationValues(1, 0, KindDirection, one, false, false), -1, -1, -1);
    ExpectTriple(GetObservationValues(0, 1, KindDirection, one, false, false), -1, -1, -1);
    ExpectTriple(GetObservationValues(-1, -1, KindDirection, one, false, false), -1, -1, -1);
    ExpectTriple(GetObservationValues(0, 0, 7, one, false, false), -1, -1, -1);
    ExpectTriple(GetObservationValues(0, 0, KindDirection, OneSet({NewTargetRecord(1, 0, 1, 1, 0)}), false, false),
                 -1, -1, -1);
}

TEST(ObservationViews, TransversePrismTurnsTheDirection) {
    // 10 mm beside the line of sight at 100 m, zenith 90 deg: 0.0001 rad = 20.6265".
    TgeneralSurvey r = Record(1, 10.0000, 190.0000, 90.0000, 270.0000, {100.0}, {100.0});
    r.prismCorrection.y = 10;
    const TstnSurveydata data = OneSet({r, Record(2, 50, 230, 90, 270, {80.0}, {80.0})});

    // With the correction flag on, the left, right and mean values all turn by the same 20.6265".
    // With it off, the left reading stays 10.
    const coor_3 corrected = GetObservationValues(0, 0, KindDirection, data, true, true);
    EXPECT_NEAR(TurnSeconds(10.0, corrected.x), 20.6265, 0.0005);
    EXPECT_NEAR(TurnSeconds(190.0, corrected.y), 20.6265, 0.0005);
    EXPECT_NEAR(TurnSeconds(DirectionMean(10.0, 190.0), corrected.z), 20.6265, 0.0005);
    EXPECT_EQ(GetObservationValues(0, 0, KindDirection, data, true, false).x, 10.0);

    // Only target 1 carries a table entry and a transverse offset, so target 2 keeps 50.
    // BuildDirectionRound takes no table and leaves target 1 at 10.
    const TDirSvy1Set round = BuildDirectionRoundCorrected(0, false, {{1, 1, 100.0, 0.0}}, data);
    ASSERT_EQ(round.size(), 2u);
    EXPECT_NEAR(TurnSeconds(10.0, round[0].left), 20.6265, 0.0005);
    EXPECT_EQ(round[1].left, 50.0);
    EXPECT_EQ(BuildDirectionRound(0, false, data)[0].left, 10.0);  // no table: no correction
}

TEST(ObservationViews, ClosingRecordTakesThePrismOfItsOpening) {
    Tgeneral1Set set;
    TgeneralSurvey a = Record(1, 10.0000, 190.0000, 90.0000, 270.0000, {100.0}, {100.0});
    a.prismCorrection.y = 10;
    set.targets = {a, Record(2, 50, 230, 90, 270, {80.0}, {80.0})};
    // The closing record of A starts with zero readings and no prism, then gets readings 0.0002
    // past the opening's.
    TgeneralSurvey closing = NewClosingRecord(set);
    closing.readings[0] = 10.0002;
    closing.readings[1] = 190.0002;
    set.targets.push_back(closing);
    const TstnSurveydata data{set};
    // PrismRecordIndex maps the closing record at index 2 back to A's opening record at index 0,
    // and target 2 to itself. This is how the closing readings below turn by A's 10 mm offset.
    EXPECT_EQ(PrismRecordIndex(set, 2), 0);
    EXPECT_EQ(PrismRecordIndex(set, 1), 1);

    const TDirSvy1Set round = BuildDirectionRoundCorrected(0, false, {{1, 1, 100.0, 0.0}}, data);
    ASSERT_EQ(round.size(), 3u);
    EXPECT_NEAR(TurnSeconds(10.0002, round[2].left), 20.6265, 0.0005);
    EXPECT_NEAR(TurnSeconds(190.0002, round[2].right), 20.6265, 0.0005);
    const coor_3 v = GetObservationValues(0, 2, KindDirection, data, true, true);
    EXPECT_NEAR(TurnSeconds(10.0002, v.x), 20.6265, 0.0005);

    // Reduced to the zero target, B is the same whether or not the zero target
    // is eccentric: opening and closing turn alike.
    TDirSvy1Set reduced = round;
    // After reduction, B moves by exactly the 20.6265" that both A records turned.
    ReduceRoundToZero(reduced, 1);
    TDirSvy1Set plain = BuildDirectionRound(0, false, data);
    ReduceRoundToZero(plain, 1);
    EXPECT_NEAR(TurnSeconds(reduced[1].result, plain[1].result), 20.6265, 0.0005);
}

TEST(ObservationViews, ZenithViewReadsTheFirstSlotOfEachFace) {
    // Two zenith readings per face announced, the run stored one in the first slot.
    TgeneralSurvey r = NewTargetRecord(1, 1, 2, 0, 1.3);
    // nH = 1, nV = 2 and nS = 0 give each face three slots: direction, first zenith, second
    // zenith. The second zenith slot holds 0 on both faces, and the view ignores it.
    r.readings = {0.0, 88.0000, 0.0, 180.0, 272.0010, 0.0, 1.3};
    const TstnSurveydata data = OneSet({r});
    const TZsvy1pnt view = ZenithsOfTarget(1, false, data);
    ASSERT_EQ(view.size(), 1u);
    EXPECT_EQ(view[0].left, 88.0);
    EXPECT_EQ(view[0].right, 272.001);
    // Mean zenith in DMS: 360° - 272°00'10" = 87°59'50". Averaged with 88°00'00", that gives
    // 87°59'55", printed as 87.595500.
    EXPECT_EQ(FloatToStrFmt(view[0].result, 12, 6), "87.595500");
    EXPECT_EQ(view[0].targetHeight, 1.3);
    EXPECT_EQ(view[0].instHeight, 1.5);
    const coor_3 v = GetObservationValues(0, 0, KindZenith, data, true, false);
    EXPECT_EQ(v.x, view[0].left);
    EXPECT_EQ(v.y, view[0].right);

    TZsvydatas all{view};
    // With false, SetZenithResults rewrites each result as the index error in seconds: (88°00'00"
    // + 272°00'10" - 360°) / 2 = 5". With true, it restores the mean zenith.
    SetZenithResults(all, false);
    EXPECT_EQ(FloatToStrFmt(all[0][0].result, 12, 2), "5.00");
    SetZenithResults(all, true);
    EXPECT_EQ(FloatToStrFmt(all[0][0].result, 12, 6), "87.595500");
}

TEST(ObservationViews, StatusFiltersAndTargetOrder) {
    TstnSurveydata data = OneSet({Record(3, 10, 190, 88, 272, {100}, {100}), Record(1, 20, 200, 88, 272, {90}, {90})});
    // Set 1 copies set 0 with over-limit status and set 2 is discarded. Set 3 keeps normal status
    // but marks target 1's direction for re-measure. Target 3's zenith is discarded in sets 0, 1
    // and 3.
    Tgeneral1Set flagged = data[0];
    flagged.status = StatusOverLimit;
    Tgeneral1Set dropped = data[0];
    dropped.status = StatusDiscarded;
    Tgeneral1Set lone = data[0];
    lone.targets[1].statusH = StatusRemeasureWanted;
    data.push_back(flagged);
    data.push_back(dropped);
    data.push_back(lone);
    data[0].targets[0].statusV = StatusDiscarded;
    data[1].targets[0].statusV = StatusDiscarded;
    data[3].targets[0].statusV = StatusDiscarded;

    // Sets 0 and 3 without flagged observations; set 3 keeps one direction.
    EXPECT_EQ(BuildDirectionRounds(false, data).size(), 1u);
    EXPECT_EQ(BuildDirectionRound(3, false, data).size(), 1u);
    // Entries carry setIndex and obsIndex back into the data. In set 3 the marked direction of
    // target 1 joins once flagged values are allowed, at obsIndex 1.
    const TDirsvydatas withFlagged = BuildDirectionRounds(true, data);
    ASSERT_EQ(withFlagged.size(), 3u);  // sets 0, 1 (254) and 3; never the discarded set
    EXPECT_EQ(withFlagged[1][0].setIndex, 1);
    EXPECT_EQ(withFlagged[2][1].obsIndex, 1);
    // The discarded set 2 and the absent set 9 both give empty rounds, even with flagged values
    // allowed.
    EXPECT_TRUE(BuildDirectionRound(2, true, data).empty());
    EXPECT_TRUE(BuildDirectionRound(9, true, data).empty());

    // Target 3's zeniths are all discarded: its group stays, first.
    const TZsvydatas zen = BuildZenithByTarget(true, data);
    ASSERT_EQ(zen.size(), 2u);
    EXPECT_TRUE(zen[0].empty());
    // Groups follow the targets' order in the first set: 3, then 1. Target 1's zeniths come from
    // sets 0, 1 and 3, because set 2 is discarded.
    ASSERT_EQ(zen[1].size(), 3u);
    EXPECT_EQ(zen[1][0].id, 1);
    // Without flagged values, each target keeps distances only from sets 0 and 3. Target 3's
    // combined zenith-distance group is empty because every one of its zeniths is discarded.
    EXPECT_EQ(BuildDistanceByTarget(false, data)[0].size(), 2u);
    EXPECT_EQ(BuildZenithDistanceByTarget(false, data)[0].size(), 0u);
    EXPECT_EQ(BuildZenithDistanceByTarget(false, data)[1].size(), 2u);
}

TEST(ObservationViews, HorizontalDistanceAndHeightDifference) {
    // S 100 m at zenith 90 deg, instrument 1.5 m, target 1.2 m, prism 5 mm high.
    TgeneralSurvey r = Record(1, 0, 180, 90.0000, 270.0000, {100.0}, {100.0}, 1.2);
    r.prismCorrection.z = 5;
    const Tzdvalues v = ZenithDistanceOfTarget(1, false, OneSet({r}));
    ASSERT_EQ(v.size(), 1u);
    EXPECT_NEAR(v[0].horizDistance, 100.0, 1e-9);
    // Worked: curvature 100² / (2 · 6371000) = 0.000785 m, plus the instrument height minus the
    // target height, 0.3 (both are floats), plus the 5 mm vertical prism offset, gives about
    // 0.3058 m.
    EXPECT_NEAR(v[0].heightDiff, 10000.0 / 2 / 6371000 + (1.5f - 1.2f) + 0.005, 1e-9);
    EXPECT_EQ(v[0].slopeDistance, 100.0);
    EXPECT_EQ(v[0].targetHeight, 1.2f);

    // An over-limit distance status drops the target unless flagged values are allowed.
    r.statusS = StatusOverLimit;
    EXPECT_TRUE(ZenithDistanceOfTarget(1, false, OneSet({r})).empty());
    EXPECT_EQ(ZenithDistanceOfTarget(1, true, OneSet({r})).size(), 1u);
}

TEST(ObservationViews, RecordHelpers) {
    TgeneralSurvey r = NewTargetRecord(5, 1, 1, 2, 1.6);
    ASSERT_EQ(r.readings.size(), 9u);
    // Four slots per face: left {1, 2, 3, 4}, right {5, 6, 7, 8}, then height 1.6. The direction
    // pair takes slot 0 and slot n, the distances start at slot 2 of each face, and face 3 takes
    // both faces.
    r.readings = {1, 2, 3, 4, 5, 6, 7, 8, 1.6};
    EXPECT_EQ(FirstDirectionPair(r).x, 1.0);
    EXPECT_EQ(FirstDirectionPair(r).y, 5.0);
    EXPECT_EQ(DistanceReadings(r, 1), (onearray{3, 4}));
    EXPECT_EQ(DistanceReadings(r, 2), (onearray{7, 8}));
    EXPECT_EQ(DistanceReadings(r, 3), (onearray{3, 4, 7, 8}));
    const coor_2 none = FirstDirectionPair(NewTargetRecord(5, 0, 1, 0, 0));
    EXPECT_EQ(none.x, 0.0);
    EXPECT_EQ(none.y, 0.0);
    // A hand-built record with too short an array reads 0, never past its end.
    TgeneralSurvey shortRecord;
    shortRecord.nH = 2;
    shortRecord.nS = 1;
    EXPECT_EQ(FirstDirectionPair(shortRecord).y, 0.0);
    EXPECT_EQ(DistanceReadings(shortRecord, 3), (onearray{0, 0}));

    // LookupDistance returns the third field of the first entry whose id matches, 75 rather than
    // 80, and 0 for an unknown id.
    const TIntFloat2s table{{2, 1, 50.0, 0}, {5, 1, 75.0, 0}, {5, 1, 80.0, 0}};
    EXPECT_EQ(LookupDistance(5, table), 75.0);
    EXPECT_EQ(LookupDistance(9, table), 0.0);
}
