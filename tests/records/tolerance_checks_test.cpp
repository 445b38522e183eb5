// Tolerance checks: the median rule as each check applies it, the units of the
// tolerances, the view-to-station conversion and the status writer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/observation_views.h"
#include "records/set_reduction.h"
#include "records/tolerance_checks.h"

namespace {

struct Pos {
    int group;
    int member;
    friend bool operator==(const Pos&, const Pos&) = default;
};

std::vector<Pos> PositionsOf(const TsvydataLocations& locs)
{
    std::vector<Pos> out;
    for (const TsvydataLocation& l : locs) {
        EXPECT_EQ(l.status, StatusOverLimit);
        out.push_back({l.group, l.member});
    }
    return out;
}

std::string Show(const std::vector<Pos>& ps)
{
    std::string s;
    for (const Pos& p : ps)
        s += "(" + std::to_string(p.group) + "," + std::to_string(p.member) + ")";
    return s;
}

// A zenith group whose index errors are the given arc seconds (whole seconds
// below 60): ZL = 90d00'xx", ZR = 270d00'xx".
TZsvy1pnt IndexErrorGroup(const std::vector<int>& seconds)
{
    TZsvy1pnt g;
    int set = 0;
    for (int s : seconds) {
        TZsvyvalue e;
        e.id = 1;
        e.setIndex = set++;
        e.left = 90.0 + s / 10000.0;
        e.right = 270.0 + s / 10000.0;
        g.push_back(e);
    }
    return g;
}

TZsvy1pnt DistanceGroup(const std::vector<double>& means)
{
    TZsvy1pnt g;
    int set = 0;
    for (double m : means) {
        TZsvyvalue e;
        e.id = 1;
        e.setIndex = set++;
        e.left = m;
        e.right = m;
        e.result = m;
        g.push_back(e);
    }
    return g;
}

}  // namespace

TEST(ToleranceChecks, MedianRuleOnIndexErrors)
{
    struct Case {
        const char* what;
        std::vector<int> seconds;
        double tol;
        std::vector<int> reported;
    } cases[] = {
        {"even count, all four far from the median 11", {0, 2, 20, 22}, 13, {0, 1, 2, 3}},
        {"odd count, only the far one", {10, 11, 30}, 13, {2}},
        {"spread within the tolerance", {10, 11, 20}, 13, {}},
        {"negative tolerance acts as its size", {10, 11, 30}, -13, {2}},
        {"a single value", {40}, 13, {}},
        {"no values", {}, 13, {}},
    };
    for (const Case& c : cases) {
        const TZsvydatas view{IndexErrorGroup({1, 1}), IndexErrorGroup(c.seconds)};
        std::vector<Pos> want;
        for (int k : c.reported)
            want.push_back({1, k});
        EXPECT_EQ(Show(PositionsOf(CheckIndexErrors(c.tol, view))), Show(want)) << c.what;
    }
}

TEST(ToleranceChecks, DistanceToleranceIsMillimetres)
{
    struct Case {
        const char* what;
        std::vector<double> means;
        double tolMm;
        std::vector<int> reported;
    } cases[] = {
        {"4 mm off the median with a 3 mm limit", {100.0000, 100.0010, 100.0050}, 3, {2}},
        {"spread exactly at the limit is not reported", {100.0, 100.125}, 125, {}},
        {"spread just over the limit reports both", {100.0, 100.125}, 124, {0, 1}},
        {"within the limit", {100.0000, 100.0010, 100.0020}, 3, {}},
    };
    for (const Case& c : cases) {
        const TZsvydatas view{DistanceGroup(c.means)};
        std::vector<Pos> want;
        for (int k : c.reported)
            want.push_back({0, k});
        EXPECT_EQ(Show(PositionsOf(CheckDistancesBetweenRounds(c.tolMm, view))), Show(want)) << c.what;
    }
}

TEST(ToleranceChecks, ZenithToleranceIsArcSecondsOfTheMeanZenith)
{
    // Mean zenith angles 88d00'00", 88d00'01", 88d00'12": 12" spread over 7".
    TZsvy1pnt g;
    // Face right is 360 degrees less face left: no index error, the mean is face left.
    const double faces[3][2] = {{88.0000, 272.0000}, {88.0001, 271.5959}, {88.0012, 271.5948}};
    for (const auto& f : faces) {
        TZsvyvalue e;
        e.id = 3;
        e.left = f[0];
        e.right = f[1];
        g.push_back(e);
    }
    EXPECT_EQ(Show(PositionsOf(CheckZenithBetweenRounds(7, {g}))), Show({{0, 2}}));
    EXPECT_TRUE(CheckZenithBetweenRounds(12, {g}).empty());
    // The index errors of the same readings are all 0.
    EXPECT_TRUE(CheckIndexErrors(1, {g}).empty());
}

TEST(ToleranceChecks, DistanceOfAFaceWithoutReadingsUsesTheOtherFace)
{
    // One target over three sets; in set 1 face right gave no reading.
    TstnSurveydata data(3);
    const double left[3] = {100.0000, 100.0010, 100.0005};
    const double right[3] = {100.0000, 0.0, 100.0005};
    for (int s = 0; s < 3; ++s) {
        TgeneralSurvey r = NewTargetRecord(1, 0, 0, 1, 1.5);
        r.readings[0] = left[s];
        r.readings[1] = right[s];
        data[static_cast<std::size_t>(s)].targets.push_back(r);
    }
    const TZsvydatas view = BuildDistanceByTarget(true, data);
    ASSERT_EQ(view.size(), 1u);
    ASSERT_EQ(view[0].size(), 3u);
    EXPECT_EQ(view[0][1].right, -1.0);
    // 1 mm spread: nothing over the 3 mm limit.
    EXPECT_TRUE(CheckDistancesBetweenRounds(3, view).empty());

    // An entry with neither face is left out, and the others keep their places.
    TZsvydatas hand{DistanceGroup({100.000, -1.0, 100.010})};
    hand[0][1].left = hand[0][1].right = -1.0;
    EXPECT_EQ(Show(PositionsOf(CheckDistancesBetweenRounds(3, hand))), Show({{0, 0}, {0, 2}}));
}

TEST(ToleranceChecks, TwoCWithinOneSet)
{
    TDirSvy1Set set;
    for (double twoCSeconds : {2.0, 3.0, 4.0, 30.0}) {
        Tdirsvyvalue e;
        e.left = 10.0 + twoCSeconds / 10000.0;
        e.right = 190.0;
        set.push_back(e);
    }
    EXPECT_EQ(CheckRound2C(13, set), (std::vector<std::string>{"3"}));
    EXPECT_TRUE(CheckRound2C(30, set).empty());
    EXPECT_TRUE(CheckRound2C(13, {}).empty());
}

namespace {

// A direction view of whole sets: dirs[s][k] is target k + 1's direction (d.mmss)
// in set s, face right 180 degrees on with the given 2C (seconds) added.
TDirsvydatas DirectionView(const std::vector<std::vector<double>>& dirs,
                           const std::vector<std::vector<double>>& twoC = {})
{
    TDirsvydatas view;
    for (std::size_t s = 0; s < dirs.size(); ++s) {
        TDirSvy1Set set;
        for (std::size_t k = 0; k < dirs[s].size(); ++k) {
            Tdirsvyvalue e;
            e.id = static_cast<int>(k) + 1;
            e.setIndex = static_cast<int>(s);
            e.obsIndex = static_cast<int>(k);
            const double c = twoC.empty() ? 0.0 : twoC[s][k];
            e.left = dirs[s][k] + c / 10000.0;
            e.right = dirs[s][k] + 180.0;
            set.push_back(e);
        }
        view.push_back(set);
    }
    return view;
}

}  // namespace

TEST(ToleranceChecks, TwoCBetweenSetsGroupsByTargetIncludingTheZero)
{
    TDirsvydatas view = DirectionView({{0.0, 45.0, 90.0}, {0.0, 45.0, 90.0}, {0.0, 45.0, 90.0}},
                                      {{2, 2, 2}, {20, 3, 2}, {2, 2, 2}});
    // The zero target's 2C is checked like the others.
    EXPECT_EQ(Show(PositionsOf(Check2CBetweenRounds(13, view))), Show({{1, 0}}));
}

TEST(ToleranceChecks, DirectionsBetweenSetsLeaveTheZeroOut)
{
    // B reads 20" more in set 1; the zero target A reads wildly but is never judged.
    TDirsvydatas view =
        DirectionView({{0.0, 45.0, 90.0}, {10.0, 55.0020, 100.0}, {20.0, 65.0, 110.0}, {30.0, 75.0, 120.0}});
    const TsvydataLocations found = CheckDirectionsBetweenRounds(9, view);
    EXPECT_EQ(Show(PositionsOf(found)), Show({{1, 1}}));
    // The view now holds the reduced directions.
    EXPECT_EQ(view[1][0].result, 0.0);
    EXPECT_NEAR(view[1][1].result, 45.0020, 1e-9);
    EXPECT_NEAR(view[3][2].result, 90.0, 1e-9);

    // A set that begins with another target: its first entry is not judged either.
    TDirsvydatas shifted = DirectionView({{0.0, 45.0, 90.0}, {0.0, 45.0, 90.0}, {0.0, 45.0, 90.0}});
    shifted[2].erase(shifted[2].begin());  // set 2 lacks A and is reduced to B
    // C then reads 45 degrees in set 2 and is flagged; B, its zero, is not.
    EXPECT_EQ(Show(PositionsOf(CheckDirectionsBetweenRounds(9, shifted))), Show({{2, 1}}));
}

TEST(ToleranceChecks, EmptyViewsAndGroupsGiveNoFinding)
{
    TDirsvydatas empty;
    EXPECT_TRUE(Check2CBetweenRounds(13, empty).empty());
    EXPECT_TRUE(CheckDirectionsBetweenRounds(9, empty).empty());
    TDirsvydatas emptySets(3);
    EXPECT_TRUE(Check2CBetweenRounds(13, emptySets).empty());
    EXPECT_TRUE(CheckDirectionsBetweenRounds(9, emptySets).empty());
    const TZsvydatas emptyGroups(2);
    EXPECT_TRUE(CheckIndexErrors(7, emptyGroups).empty());
    EXPECT_TRUE(CheckZenithBetweenRounds(7, emptyGroups).empty());
    EXPECT_TRUE(CheckDistancesBetweenRounds(3, emptyGroups).empty());
    EXPECT_TRUE(CheckDistancesBetweenRounds(3, {}).empty());
}

TEST(ToleranceChecks, LocationsConvertToSetCoordinates)
{
    TDirsvydatas dview = DirectionView({{0.0, 45.0}, {0.0, 45.0}});
    dview[1][1].setIndex = 4;
    dview[1][1].obsIndex = 7;
    const TsvydataLocations d = DirectionLocationsToStation(
        dview, {{1, 1, StatusOverLimit}, {0, 0, StatusRemeasureWanted}, {2, 0, 254}, {1, 2, 254}, {-1, 0, 254}});
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].group, 4);
    EXPECT_EQ(d[0].member, 7);
    EXPECT_EQ(d[0].status, StatusOverLimit);
    EXPECT_EQ(d[1].group, 0);
    EXPECT_EQ(d[1].member, 0);
    EXPECT_EQ(d[1].status, StatusRemeasureWanted);

    TZsvydatas zview{DistanceGroup({1.0, 2.0})};
    zview[0][1].setIndex = 3;
    zview[0][1].obsIndex = 5;
    const TsvydataLocations z = ZenithLocationsToStation(zview, {{0, 1, 10}, {1, 0, 254}, {0, 2, 254}});
    ASSERT_EQ(z.size(), 1u);
    EXPECT_EQ(z[0].group, 3);
    EXPECT_EQ(z[0].member, 5);
    EXPECT_EQ(z[0].status, 10);
}

TEST(ToleranceChecks, StatusWriterKeepsDiscardedAndSkipsOutsideLocations)
{
    TstnSurveydata data(2);
    for (auto& set : data)
        for (int id = 1; id <= 2; ++id)
            set.targets.push_back(NewTargetRecord(id, 1, 1, 1, 1.5));
    data[1].targets[1].statusV = StatusDiscarded;

    ApplyObservationStatus(data, KindDirection, {{0, 1, 254}, {0, 1, 10}, {5, 0, 254}, {0, 9, 254}, {-1, 0, 254}});
    ApplyObservationStatus(data, KindZenith, {{1, 1, 254}, {1, 0, 210}});
    ApplyObservationStatus(data, KindDistance, {{1, 0, 254}});
    ApplyObservationStatus(data, 4, {{0, 0, 254}});

    EXPECT_EQ(data[0].targets[1].statusH, 10);  // the later location wins
    EXPECT_EQ(data[1].targets[1].statusV, StatusDiscarded);
    EXPECT_EQ(data[1].targets[0].statusV, 210);
    EXPECT_EQ(data[1].targets[0].statusS, 254);
    const TgeneralSurvey& untouched = data[0].targets[0];
    EXPECT_EQ(untouched.statusH + untouched.statusV + untouched.statusS, 0);
}
