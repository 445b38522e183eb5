// Folding zenith-and-distance re-measure sets into direction re-measure sets.

#include <gtest/gtest.h>

#include "records/task_list_merge.h"

// A zenith-and-distance set whose one target stands in a direction set is folded into it. The
// target's flags 100 and 011 combine to 111, and the last two fields of the set's header become 1.
// A set whose target is in no direction set is kept after the direction sets.
TEST(TaskListMerge, TargetOfADirectionSetIsObservedOnce)
{
    // Left non-const, since the merge writes into these sets, as the last check shows.
    TarrList a{{"2,0,0", "A,100,1.5000,1", "C,100,1.6000,2"}};
    const TarrList b{{"0,1,1", "C,011,1.6000,2"}, {"0,1,1", "E,011,1.2000,3"}};
    const TarrList merged = MergeTaskLists(a, b);
    EXPECT_EQ(merged, (TarrList{
                          {"2,1,1", "A,100,1.5000,1", "C,111,1.6000,2"},
                          {"0,1,1", "E,011,1.2000,3"},
                      }));
    // The direction sets are changed in place.
    EXPECT_EQ(a[0][2], "C,111,1.6000,2");
}

TEST(TaskListMerge, RepeatedTargetGoesIntoSuccessiveDirectionSets)
{
    // C stands in two direction sets (the second holds it twice, as a whole set
    // holds its zero target) and has three zenith-and-distance sets.
    TarrList a{
        {"2,0,0", "A,100,1.5000,1", "C,100,1.6000,2"},
        {"3,0,0", "B,100,1.5000,1", "D,100,1.5000,1"},
        {"3,0,0", "C,100,1.6000,2", "B,100,1.5000,1", "C,100,1.6000,2"},
    };
    // Each C set goes to the next direction set that holds C, and only to that set's first C. The
    // B set goes to the second direction set. The third C set finds no direction set left and is
    // appended.
    const TarrList b{
        {"0,1,1", "C,011,1.6000,2"},
        {"0,1,1", "B,011,1.5000,1"},
        {"0,1,1", "C,011,1.6000,2"},
        {"0,1,1", "C,011,1.6000,2"},
    };
    EXPECT_EQ(MergeTaskLists(a, b), (TarrList{
                                        {"2,1,1", "A,100,1.5000,1", "C,111,1.6000,2"},
                                        {"3,1,1", "B,111,1.5000,1", "D,100,1.5000,1"},
                                        {"3,1,1", "C,111,1.6000,2", "B,100,1.5000,1", "C,100,1.6000,2"},
                                        {"0,1,1", "C,011,1.6000,2"},
                                    }));
}

// A name is matched as the whole first comma field, spaces included, so "C" does not match "C 2"
// and its set is appended.
TEST(TaskListMerge, NamesAreCommaFields)
{
    TarrList a{{"2,0,0", "NORTH TOWER,100,1.5000,1", "C 2,100,1.6000,2"}};
    const TarrList b{{"0,1,1", "C 2,011,1.6000,2"}, {"0,1,1", "C,011,1.6000,2"}};
    EXPECT_EQ(MergeTaskLists(a, b), (TarrList{
                                        {"2,1,1", "NORTH TOWER,100,1.5000,1", "C 2,111,1.6000,2"},
                                        {"0,1,1", "C,011,1.6000,2"},
                                    }));
}

TEST(TaskListMerge, EitherSideEmpty)
{
    const TarrList b{{"0,1,1", "C,011,1.6000,2"}};
    TarrList none;
    // With no direction sets, the other list comes back unchanged; with nothing to fold in, the
    // direction sets come back as they were.
    EXPECT_EQ(MergeTaskLists(none, b), b);
    TarrList a{{"2,0,0", "A,100,1.5000,1", "C,100,1.6000,2"}};
    const TarrList keep = a;
    EXPECT_EQ(MergeTaskLists(a, {}), keep);
    EXPECT_TRUE(MergeTaskLists(none, {}).empty());
}
