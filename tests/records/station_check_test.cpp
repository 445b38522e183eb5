// A whole station through every check: the hand-worked station S1 with a third
// set and a few readings changed (tests/data/records/station_check.txt):
//   set 2, B: 2C of +16" (the others -10" and -4"), its mean unchanged
//   set 3, C: direction 20" off the other sets
//   set 3, A: index error of 20" (the others 5" and 3")
//   set 3, B: slope distance 5 mm long, status 10 (accepted before)
//   set 1, C: direction status 10, within the limits now
//   set 2, C: slope distance discarded (255)

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check_fixture.h"
#include "foundation/field_split.h"
#include "line_compare.h"
#include "records/observation_views.h"
#include "records/remeasure_selection.h"
#include "records/remeasure_tasks.h"
#include "records/station_file_reader.h"
#include "records/task_list_merge.h"
#include "records/tolerance_checks.h"

namespace {

struct Station {
    std::vector<std::string> points;
    TstnSurveydata data;
};

Station LoadFixture()
{
    Station s;
    const std::string file = std::string(RONDAVO_TEST_DATA) + "/records/station_check.txt";
    const TstationReadResult r = LinesToStation(LoadListIfExists(file), s.points, s.data, false, file);
    EXPECT_TRUE(r.ok) << r.message;
    return s;
}

const std::vector<std::string> ExpectedStatuses = {
    "set 0: 0/0/0 0/0/0 10/0/0 0/0/0",
    "set 0: 0/0/0 254/0/0 0/0/255 0/0/0",
    "set 0: 0/254/0 0/0/254 254/0/0 0/0/0",
};

struct Views {
    TDirsvydatas dir;
    TZsvydatas zen;
    TZsvydatas dist;
};

Views BuildViews(bool includeFlagged, const TstnSurveydata& data)
{
    return {BuildDirectionRounds(includeFlagged, data), BuildZenithByTarget(includeFlagged, data),
            BuildDistanceByTarget(includeFlagged, data)};
}

std::string Where(const TsvydataLocations& locs)
{
    std::string s;
    for (const TsvydataLocation& l : locs)
        s += "(" + std::to_string(l.group) + "," + std::to_string(l.member) + ":" + std::to_string(l.status) + ")";
    return s;
}

}  // namespace

TEST(StationCheck, FixtureThroughEveryCheck)
{
    Station st = LoadFixture();
    ASSERT_EQ(st.data.size(), 3u);
    ASSERT_EQ(st.points, (std::vector<std::string>{"S1", "A", "B", "C"}));

    // Within one set only set 2 spreads too far: 2C -10, +16, -2, -4 around the
    // median -3 report A (7" off) and B.
    EXPECT_TRUE(CheckRound2C(13, BuildDirectionRound(0, true, st.data)).empty());
    EXPECT_EQ(CheckRound2C(13, BuildDirectionRound(1, true, st.data)), (std::vector<std::string>{"0", "1"}));
    EXPECT_TRUE(CheckRound2C(13, BuildDirectionRound(2, true, st.data)).empty());

    // The run's automatic check leaves flagged observations out of the views.
    Views v = BuildViews(false, st.data);
    const TStationCheckFindings f = RunStationChecks(CheckFixtureLimits(), v.dir, v.zen, v.dist);
    EXPECT_EQ(Where(f.twoC), "(1,1:254)");
    EXPECT_EQ(Where(f.directions), "(2,2:254)");
    EXPECT_EQ(Where(f.indexErrors), "(0,2:254)");
    EXPECT_EQ(Where(f.zeniths), "");
    EXPECT_EQ(Where(f.distances), "(1,2:254)");

    ApplyStationFindings(st.data, v.dir, v.zen, v.dist, f);
    EXPECT_TRUE(SameLines(ExpectedStatuses, Statuses(st.data)));

    // Two of three sets need directions again: every set is observed again whole.
    TarrList directionSets, zenithDistanceSets;
    EXPECT_EQ(MakeDirectionTasks(directionSets, st.points, true,
                                 SelectDirectionRemeasure(v.dir, f.directions, f.twoC), st.data),
              3);
    EXPECT_EQ(MakeZenithDistanceTasks(
                  zenithDistanceSets, st.points, true,
                  SelectZenithDistanceRemeasure(v.zen, v.dist, f.indexErrors, f.zeniths, f.distances), st.data),
              2);
    const std::vector<std::string> whole = {"4,0,0", "A,100,1.2000,1", "B,100,1.3000,2", "C,100,1.4000,3",
                                            "A,100,1.2000,1"};
    EXPECT_EQ(directionSets, (TarrList{whole, whole, whole}));
    EXPECT_EQ(zenithDistanceSets, (TarrList{{"0,1,1", "A,011,1.2000,1"}, {"0,1,1", "B,011,1.3000,2"}}));

    const TarrList merged = MergeTaskLists(directionSets, zenithDistanceSets);
    ASSERT_EQ(merged.size(), 3u);
    EXPECT_TRUE(SameLines({"4,2,2", "A,111,1.2000,1", "B,111,1.3000,2", "C,100,1.4000,3", "A,100,1.2000,1"},
                          merged[0]));
    EXPECT_EQ(merged[1], whole);
    EXPECT_EQ(merged[2], whole);
}

TEST(StationCheck, CheckingAgainChangesNothing)
{
    Station st = LoadFixture();
    for (bool includeFlagged : {false, true, true, false}) {
        Views v = BuildViews(includeFlagged, st.data);
        ApplyStationFindings(st.data, v.dir, v.zen, v.dist, RunStationChecks(CheckFixtureLimits(), v.dir, v.zen, v.dist));
        EXPECT_TRUE(SameLines(ExpectedStatuses, Statuses(st.data))) << "includeFlagged " << includeFlagged;
    }

    // Accepting the flagged distance (10) and checking again flags it again.
    st.data[2].targets[1].statusS = StatusOverLimitAccepted;
    Views v = BuildViews(true, st.data);
    ApplyStationFindings(st.data, v.dir, v.zen, v.dist, RunStationChecks(CheckFixtureLimits(), v.dir, v.zen, v.dist));
    EXPECT_EQ(st.data[2].targets[1].statusS, StatusOverLimit);
}
