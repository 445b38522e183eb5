/*
 * Checks the target-record helpers. NewTargetRecord lays out a readings array and NewClosingRecord
 * derives a set's closing record from it. Set and observation status codes map to display colors
 * and usability, and a target id maps to a point name.
 */
#include "records/observation_records.h"

#include <gtest/gtest.h>

TEST(ObservationRecords, ReadingArrayLayout) {
    const TgeneralSurvey r = NewTargetRecord(4, 1, 1, 2, 1.75);
    EXPECT_EQ(r.id, 4);
    // The counts 1, 1 and 2 give n = 4 readings per face, so two faces plus the target-height slot
    // make 9 values. All three statuses start at 0.
    EXPECT_EQ(ReadingsPerFace(r), 4);
    ASSERT_EQ(r.readings.size(), 9u);  // 2n + 1
    EXPECT_EQ(TargetHeightOf(r), 1.75);
    EXPECT_EQ(r.statusH + r.statusV + r.statusS, 0);

    // With no readings announced, the array holds only the height. ReadingAt at any index outside
    // it, above or below, reads 0 rather than failing.
    const TgeneralSurvey none = NewTargetRecord(4, 0, 0, 0, 1.2);
    ASSERT_EQ(none.readings.size(), 1u);
    EXPECT_EQ(TargetHeightOf(none), 1.2);
    EXPECT_EQ(ReadingAt(none, 5), 0.0);
    EXPECT_EQ(ReadingAt(none, -1), 0.0);
}

// The closing record takes the id of the first target with a direction: 3, not 7, whose nH is 0.
// It keeps only the direction count, so its array is 2·1 + 1 zeros. The prism label and correction
// are not carried over, and an empty set gives id 0.
TEST(ObservationRecords, ClosingRecordRepeatsTheFirstTargetWithDirections) {
    Tgeneral1Set set;
    set.targets = {NewTargetRecord(7, 0, 1, 1, 1.5), NewTargetRecord(3, 1, 1, 1, 1.5), NewTargetRecord(9, 1, 0, 0, 1.5)};
    set.targets[1].prismCorrection = coor_3{1, 2, 3};
    set.targets[1].prismLabel = "P3";
    const TgeneralSurvey c = NewClosingRecord(set);
    EXPECT_EQ(c.id, 3);
    EXPECT_EQ(c.nH, 1);
    EXPECT_EQ(c.nV, 0);
    EXPECT_EQ(c.nS, 0);
    EXPECT_EQ(c.readings, (onearray{0, 0, 0}));
    EXPECT_TRUE(c.prismLabel.empty());
    EXPECT_EQ(c.prismCorrection.y, 0.0);
    EXPECT_EQ(NewClosingRecord(Tgeneral1Set{}).id, 0);
}

TEST(ObservationRecords, StatusColorsAndFilter) {
    // Each status maps to one color. With its second argument true, IsUsableStatus admits every
    // status here except StatusDiscarded; with it false, only StatusNormal and
    // StatusOverLimitAccepted count.
    const struct { std::uint8_t status; TStatusColor color; bool usable, usableFlagged; } cases[] = {
        {StatusNormal, {0, 0, 0}, true, true},
        {StatusOverLimitAccepted, {0, 255, 0}, true, true},
        {11, {128, 128, 128}, false, true},
        {StatusRemeasureWanted, {0, 0, 255}, false, true},
        {StatusOverLimit, {255, 0, 255}, false, true},
        {StatusDiscarded, {255, 0, 0}, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StatusColor(c.status), c.color) << int(c.status);
        EXPECT_EQ(IsUsableStatus(c.status, false), c.usable) << int(c.status);
        EXPECT_EQ(IsUsableStatus(c.status, true), c.usableFlagged) << int(c.status);
    }
}

TEST(ObservationRecords, PointNameOfIdOutsideTheListIsEmpty) {
    const std::vector<std::string> points{"STN", "A", "B"};
    EXPECT_EQ(PointNameOfId(points, 1), "A");
    EXPECT_EQ(PointNameOfId(points, 2), "B");
    EXPECT_EQ(PointNameOfId(points, 0), "");  // the station is no target
    EXPECT_EQ(PointNameOfId(points, 3), "");
    EXPECT_EQ(PointNameOfId(points, -4), "");
    EXPECT_EQ(PointNameOfId({}, 1), "");
}
