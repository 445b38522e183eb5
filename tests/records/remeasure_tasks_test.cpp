// Re-measure selection and the task lists built from it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/remeasure_selection.h"
#include "records/remeasure_tasks.h"

namespace {

// A direction set of the given ids (1 A, 2 B, ...), view set position s.
TDirSvy1Set Set(int s, const std::vector<int>& ids)
{
    // obsIndex is the position within the set, so Set(s, ids)[m] points back at member m of view
    // set s.
    TDirSvy1Set set;
    for (std::size_t m = 0; m < ids.size(); ++m) {
        Tdirsvyvalue e;
        e.id = ids[m];
        e.setIndex = s;
        e.obsIndex = static_cast<int>(m);
        set.push_back(e);
    }
    return set;
}

// n sets, each A, B, C, D, E and the closing A.
TDirsvydatas ClosedView(int n)
{
    TDirsvydatas view;
    for (int s = 0; s < n; ++s)
        view.push_back(Set(s, {1, 2, 3, 4, 5, 1}));
    return view;
}

// Each (set, member) pair becomes a location marked StatusOverLimit.
TsvydataLocations Locs(const std::vector<std::pair<int, int>>& ps)
{
    TsvydataLocations out;
    for (auto [g, m] : ps)
        out.push_back({g, m, StatusOverLimit});
    return out;
}

const oneArrayInt Whole = {1, 2, 3, 4, 5, 1};

}  // namespace

TEST(RemeasureSelection, DirectionTasksPerSet)
{
    // want lists the tasks as id lists, in the order of the sets they come from. A task is either
    // target 1, the zero, plus the flagged targets, or the whole set.
    struct Case {
        const char* what;
        TDirsvydatas view;
        TsvydataLocations dir;
        TsvydataLocations twoC;
        twoarrayInt want;
    } cases[] = {
        {"one flagged target goes with the zero target", ClosedView(6), Locs({{0, 2}}), {}, {{1, 3}}},
        {"a flagged 2C counts like a flagged direction", ClosedView(6), {}, Locs({{2, 2}}), {{1, 3}}},
        {"a target flagged twice is listed once", ClosedView(6), Locs({{0, 2}}), Locs({{0, 2}}), {{1, 3}}},
        {"more than a third of the set makes it whole", ClosedView(6), Locs({{0, 2}, {0, 3}}), {}, {Whole}},
        {"a small set with one flag is whole", {Set(0, {1, 2, 3, 1}), Set(1, {1, 2, 3, 1}), Set(2, {1, 2, 3, 1}),
                                                Set(3, {1, 2, 3, 1})},
         Locs({{0, 1}}), {}, {{1, 2, 3, 1}}},
        {"the closing observation flagged", ClosedView(6), Locs({{1, 5}}), {}, {Whole}},
        {"closing after another flag replaces the task", ClosedView(6), Locs({{1, 2}, {1, 5}}), {}, {Whole}},
        {"the zero's 2C spoils the whole set", ClosedView(6), Locs({{0, 3}}), Locs({{3, 0}}), {{1, 4}, Whole}},
        {"the zero's direction is never a reason", ClosedView(6), Locs({{0, 0}}), {}, {}},
        {"two tasks of six sets are kept", ClosedView(6), Locs({{0, 2}, {4, 4}}), {}, {{1, 3}, {1, 5}}},
        {"two tasks of three sets: every set whole", ClosedView(3), Locs({{0, 2}, {2, 4}}), {}, {Whole, Whole, Whole}},
        {"nothing flagged", ClosedView(3), {}, {}, {}},
        {"locations outside the view", ClosedView(6), Locs({{9, 1}, {0, 9}, {-1, -1}}), {}, {}},
        {"an empty set in the view", {TDirSvy1Set{}, Set(1, {1, 2, 3, 4, 5, 1}), Set(2, {1, 2, 3, 4, 5, 1}),
                                      Set(3, {1, 2, 3, 4, 5, 1})},
         Locs({{0, 0}, {1, 2}}), {}, {{1, 3}}},
        {"an empty view", {}, Locs({{0, 1}}), {}, {}},
    };
    // A flag on member 2 of a closed six-member set names id 3. Any of the following makes the set
    // whole: two flagged members among five targets, one flag in a three-target set, a flagged
    // closing member, or a flagged 2C of the zero member. With only three sets, two tasks spread
    // to every set.
    for (const Case& c : cases)
        EXPECT_EQ(SelectDirectionRemeasure(c.view, c.dir, c.twoC), c.want) << c.what;
}

TEST(RemeasureSelection, ZenithDistanceTasksRepeatTheLargestCount)
{
    // Target groups: C (id 3) over three sets, then A (id 1) over three sets.
    TZsvydatas zen(2), dist(2);
    for (int s = 0; s < 3; ++s) {
        TZsvyvalue c, a;
        c.id = 3;
        a.id = 1;
        zen[0].push_back(c);
        zen[1].push_back(a);
        dist[0].push_back(a);  // the distance view may order targets differently
        dist[1].push_back(c);
    }
    // Index-error and zenith locations index the zen groups, where group 0 is C. Distance
    // locations index dist, where group 1 is C and group 0 is A. Pairs outside either view are
    // skipped.
    const twoarrayInt tasks = SelectZenithDistanceRemeasure(
        zen, dist, Locs({{0, 0}, {0, 2}}), Locs({{0, 1}}), Locs({{1, 1}, {0, 2}, {7, 0}, {0, 7}}));
    // C: two index errors, one zenith, one distance -> twice; A: one distance -> once.
    EXPECT_EQ(tasks, (twoarrayInt{{3, 1, 1}, {3, 1, 1}, {1, 1, 1}}));
    // No flags, or no views to resolve them against, give no tasks.
    EXPECT_TRUE(SelectZenithDistanceRemeasure(zen, dist, {}, {}, {}).empty());
    EXPECT_TRUE(SelectZenithDistanceRemeasure({}, {}, Locs({{0, 0}}), Locs({{0, 0}}), Locs({{0, 0}})).empty());
}

namespace {

const std::vector<std::string> Points = {"S1", "A", "B", "C", "D", "E"};

// Two sets; the second lacks B. Heights and prisms differ between the sets.
TstnSurveydata TwoSets()
{
    // Set 0 holds A to E with heights 1.1 to 1.5 and labels '1' to '5'. Set 1 drops B, raises each
    // height by 0.01 through the last readings slot, and prefixes the labels with P. It ends with
    // A's closing record, whose readings, height slot included, are zeros.
    TstnSurveydata data(2);
    for (int id = 1; id <= 5; ++id) {
        TgeneralSurvey r = NewTargetRecord(id, 1, 1, 1, 1.0 + id / 10.0);
        r.prismLabel = std::string(1, char('0' + id));
        data[0].targets.push_back(r);
        if (id != 2) {
            r.readings.back() += 0.01;
            r.prismLabel = "P" + r.prismLabel.str();
            data[1].targets.push_back(r);
        }
    }
    data[1].targets.push_back(NewClosingRecord(data[1]));
    data[1].status = StatusDiscarded;  // the last set is taken whatever its status
    return data;
}

}  // namespace

TEST(RemeasureTasks, TargetHeightAndLabelTakesTheLastSetHoldingTheTarget)
{
    const TstnSurveydata data = TwoSets();
    // Set index -1 asks for the last set holding the target: A comes from set 1, B only from set
    // 0. A set without the target or an unknown id gives an empty label. A set past the data or
    // empty data gives height 0.
    const TstringFloat a = TargetHeightAndLabel(data, -1, 1);
    EXPECT_DOUBLE_EQ(a.value, 1.11);  // the first record of A, not its closing record
    EXPECT_EQ(a.text, "P1");
    const TstringFloat b = TargetHeightAndLabel(data, -1, 2);
    EXPECT_DOUBLE_EQ(b.value, 1.2);
    EXPECT_EQ(b.text, "2");
    EXPECT_EQ(TargetHeightAndLabel(data, 0, 1).text, "1");
    EXPECT_EQ(TargetHeightAndLabel(data, 1, 2).text, "");
    EXPECT_EQ(TargetHeightAndLabel(data, 5, 1).value, 0.0);
    EXPECT_EQ(TargetHeightAndLabel(data, -1, 9).text, "");
    EXPECT_EQ(TargetHeightAndLabel({}, -1, 1).value, 0.0);

    // TargetIndexInSet returns the position in that set's target list. In set 1 (A, C, D, E,
    // closing A), C is at 1 and A at its first position, 0. A missing target, a missing set or a
    // negative set gives -1.
    EXPECT_EQ(TargetIndexInSet(data, 1, 3), 1);
    EXPECT_EQ(TargetIndexInSet(data, 1, 1), 0);
    EXPECT_EQ(TargetIndexInSet(data, 1, 2), -1);
    EXPECT_EQ(TargetIndexInSet(data, 2, 1), -1);
    EXPECT_EQ(TargetIndexInSet(data, -1, 1), -1);
}

TEST(RemeasureTasks, DirectionSetsLineForLine)
{
    const TstnSurveydata data = TwoSets();
    TarrList lists{{"old"}};
    // Each task becomes a list headed by its target count and two zeros, followed by one line per
    // target: name, 100, height to four places, and label from the last set holding it. {4} and
    // {1, 42, 0} make no list, so five tasks give three. Clearing drops the earlier 'old' list.
    const int n = MakeDirectionTasks(lists, Points, true,
                                     {{1, 3}, {4}, {1, 2, 3, 4, 5, 1}, {1, 42, 0}, {1, 42, 3}}, data);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(lists, (TarrList{
                         {"2,0,0", "A,100,1.1100,P1", "C,100,1.3100,P3"},
                         {"6,0,0", "A,100,1.1100,P1", "B,100,1.2000,2", "C,100,1.3100,P3", "D,100,1.4100,P4",
                          "E,100,1.5100,P5", "A,100,1.1100,P1"},
                         // ids outside the point list make no line
                         {"2,0,0", "A,100,1.1100,P1", "C,100,1.3100,P3"},
                     }));

    // Appending without clearing keeps what was there.
    EXPECT_EQ(MakeDirectionTasks(lists, Points, false, {{4, 5}}, data), 1);
    // Without clearing, the new list is appended after the three, at index 3.
    EXPECT_EQ(lists.size(), 4u);
    EXPECT_EQ(lists[3], (std::vector<std::string>{"2,0,0", "D,100,1.4100,P4", "E,100,1.5100,P5"}));
    // Clearing with no tasks empties the lists and returns 0.
    EXPECT_EQ(MakeDirectionTasks(lists, Points, true, {}, data), 0);
    EXPECT_TRUE(lists.empty());
}

TEST(RemeasureTasks, ZenithDistanceSetsLineForLine)
{
    const TstnSurveydata data = TwoSets();
    TarrList lists;
    // Each task {id, a, b} makes a one-line list with header 0,a,b. For example, {3, 1, 1} gives
    // C,011,1.3100,P3, and {2, 1, 0} gives B,010 with set 0's height and label. Ids 0 and 6 give
    // nothing, and repeated tasks stay repeated.
    EXPECT_EQ(MakeZenithDistanceTasks(lists, Points, true, {{3, 1, 1}, {3, 1, 1}, {0, 1, 1}, {6, 1, 1}, {2, 1, 0}},
                                      data),
              3);
    EXPECT_EQ(lists, (TarrList{
                         {"0,1,1", "C,011,1.3100,P3"},
                         {"0,1,1", "C,011,1.3100,P3"},
                         {"0,1,0", "B,010,1.2000,2"},
                     }));
}
