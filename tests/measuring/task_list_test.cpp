// The task list's rules on plain rows: set headers, the point list, inserting, deleting,
// stepping, labels and name repair.

#include <gtest/gtest.h>

#include "foundation/field_split.h"
#include "measuring/task_list.h"

using namespace rondavo;

namespace {

TTaskRows Rows(std::initializer_list<std::pair<const char*, const char*>> nameContent)
{
    TTaskRows rows;
    for (const auto& [name, content] : nameContent) rows.push_back(TTaskRow{name, content, "1.5", "1"});
    return rows;
}

TarrList ThreeSets()
{
    return {{"0,0,0", "A,100,1.5,1"}, {"0,0,0", "B,100,1.5,1"}, {"0,0,0", "C,100,1.5,1"}};
}

std::vector<std::string> FirstTargets(const TarrList& list)
{
    std::vector<std::string> names;
    for (const auto& set : list) names.push_back(set.size() > 1 ? set[1].substr(0, 1) : "?");
    return names;
}

}  // namespace

TEST(TaskList, HeaderCountsContentCodes)
{
    const struct {
        TTaskRows rows;
        std::string header;
    } cases[] = {
        // An empty code counts as "100"; one character is padded with '0'.
        {Rows({{"A", ""}, {"B", "1"}}), "2,0,0"},
        {Rows({{"A", "111"}, {"B", "113"}, {"C", "011"}}), "2,3,3"},
        // Fewer than two directions write 0: no closure on one direction.
        {Rows({{"A", "111"}, {"B", "011"}}), "0,2,2"},
        {Rows({{"A", "100"}}), "0,0,0"},
        {Rows({{"A", " 10 "}, {"B", "10"}}), "2,0,0"},
        {TTaskRows{}, "0,0,0"},
    };
    for (const auto& c : cases) EXPECT_EQ(SetHeaderLine(c.rows), c.header);
}

TEST(TaskList, BuildSetKeepsCellsAndFillsPointList)
{
    std::vector<std::string> points;
    TTaskRows rows = Rows({{"P1", ""}, {"P2", "113"}, {"p1", "100"}});
    const TTaskSet set = BuildSetFromRows(rows, "STN_A", points);
    ASSERT_EQ(set.size(), 4u);
    EXPECT_EQ(set[0], "3,1,1");
    EXPECT_EQ(set[1], "P1,,1.5,1");  // the empty content field stays empty in the line
    EXPECT_EQ(set[2], "P2,113,1.5,1");
    // Names compare without letter case: p1 is P1.
    EXPECT_EQ(points, (std::vector<std::string>{"STN_A", "P1", "P2"}));
}

TEST(TaskList, StationRenameReplacesItemZeroSoIdsKeepTheirNames)
{
    std::vector<std::string> points = {"STN_A", "P1", "P2"};
    BuildSetFromRows(Rows({{"P2", "100"}, {"P3", "100"}}), "STN_B", points);
    EXPECT_EQ(points, (std::vector<std::string>{"STN_B", "P1", "P2", "P3"}));

    // Same name up to case and blanks: item 0 stays as it was.
    points = {"stn_b ", "P1"};
    SetStationPoint0(points, "STN_B");
    EXPECT_EQ(points[0], "stn_b ");

    // A target named like the station is a target of its own.
    points = {"STN_A"};
    BuildSetFromRows(Rows({{"STN_A", "100"}}), "STN_A", points);
    EXPECT_EQ(points, (std::vector<std::string>{"STN_A", "STN_A"}));
}

TEST(TaskList, InsertAfterCurrentSet)
{
    TarrList list = ThreeSets();
    EXPECT_EQ(InsertSetAfterCurrent(list, 1, {"0,0,0", "N,100,1.5,1"}), 1);
    EXPECT_EQ(FirstTargets(list), (std::vector<std::string>{"A", "N", "B", "C"}));

    TarrList empty;
    EXPECT_EQ(InsertSetAfterCurrent(empty, 5, {"0,0,0", "N,100,1.5,1"}), 0);
    EXPECT_EQ(FirstTargets(empty), (std::vector<std::string>{"N"}));

    // A current number left past the end (a task file opened) inserts after the last set.
    list = ThreeSets();
    EXPECT_EQ(InsertSetAfterCurrent(list, 9, {"0,0,0", "N,100,1.5,1"}), 3);
    EXPECT_EQ(FirstTargets(list), (std::vector<std::string>{"A", "B", "C", "N"}));
    // Number 0 (stepping an empty list) inserts in front.
    list = ThreeSets();
    EXPECT_EQ(InsertSetAfterCurrent(list, 0, {"0,0,0", "N,100,1.5,1"}), 0);
    EXPECT_EQ(FirstTargets(list).front(), "N");
}

TEST(TaskList, ReplaceAndDeleteClampTheCurrentSet)
{
    TarrList list = ThreeSets();
    EXPECT_TRUE(ReplaceCurrentSet(list, 7, {"0,0,0", "R,100,1.5,1"}));
    EXPECT_EQ(FirstTargets(list), (std::vector<std::string>{"A", "B", "R"}));
    TarrList empty;
    EXPECT_FALSE(ReplaceCurrentSet(empty, 1, {"0,0,0", "R,100,1.5,1"}));
    EXPECT_TRUE(empty.empty());

    // Deleting the last of three shows set 2 of 2.
    list = ThreeSets();
    EXPECT_EQ(DeleteCurrentSet(list, 3), 1);
    EXPECT_EQ(FirstTargets(list), (std::vector<std::string>{"A", "B"}));
    // Deleting the middle set shows the set that moved up.
    list = ThreeSets();
    EXPECT_EQ(DeleteCurrentSet(list, 2), 1);
    EXPECT_EQ(FirstTargets(list), (std::vector<std::string>{"A", "C"}));
    // A number past the end deletes the last set, never past it.
    list = ThreeSets();
    EXPECT_EQ(DeleteCurrentSet(list, 8), 1);
    EXPECT_EQ(FirstTargets(list), (std::vector<std::string>{"A", "B"}));
    // The only set: nothing left to show (labels reset).
    TarrList one = {{"0,0,0", "A,100,1.5,1"}};
    EXPECT_EQ(DeleteCurrentSet(one, 1), -1);
    EXPECT_TRUE(one.empty());
    EXPECT_FALSE(DeleteCurrentSet(one, 1).has_value());
}

TEST(TaskList, StepWrapsAroundAndLabels)
{
    EXPECT_EQ(StepSetIndex(1, 3, false), 2);  // "←" on the first shows the last
    EXPECT_EQ(StepSetIndex(3, 3, true), 0);   // "→" on the last shows the first
    EXPECT_EQ(StepSetIndex(2, 3, true), 2);
    EXPECT_EQ(StepSetIndex(9, 3, true), 0);   // clamped to the last first
    EXPECT_EQ(StepSetIndex(1, 0, true), -1);

    EXPECT_EQ(CurrentSetNumberFor(-1), 1);
    EXPECT_EQ(CurrentSetNumberFor(0), 1);
    EXPECT_EQ(CurrentSetNumberFor(2), 3);
    EXPECT_EQ(CurrentSetLabelText(1), "当前第1");
    EXPECT_EQ(CurrentSetLabelText(0), "当前第0");
    EXPECT_EQ(SetCountLabelText(0), "/0个测回");
    EXPECT_EQ(SetCountLabelText(12), "/12个测回");
    EXPECT_TRUE(IsSupplementarySet(4, 3));
    EXPECT_FALSE(IsSupplementarySet(3, 3));
    EXPECT_FALSE(IsSupplementarySet(4, 0));
}

TEST(TaskList, NameRepairWithNotices)
{
    TTaskRows rows = Rows({{"A", "100"}, {"", "100"}, {"", "100"}, {"A", "100"}, {"A-1", "100"}, {"A", "100"}});
    const auto notices = ValidateTargetNames(rows, "STN_A");
    std::vector<std::string> names;
    for (const auto& r : rows) names.push_back(r.name);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "T_2", "T_3", "A-1", "A-1-1", "A-1-1-1"}));
    ASSERT_GE(notices.size(), 4u);
    EXPECT_EQ(notices[0], "2行点名为空，自动填写为\rT_2");
    EXPECT_EQ(notices[1], "3行点名为空，自动填写为\rT_3");
    EXPECT_EQ(notices[2], "4行点名有重复，自动填写为\rA-1");
    // A-1 already stands in row 4, so row 5 becomes A-1-1; row 6 needs three steps.
    EXPECT_EQ(notices[3], "5行点名有重复，自动填写为\rA-1-1");
    EXPECT_EQ(notices.size(), 7u);
}

TEST(TaskList, NamesThatWouldBreakTheFilesAreRepaired)
{
    TTaskRows rows = Rows({{"P,1", "100"}, {"P:2", "100"}, {"P\r\n3", "100"}, {"P.4", "100"}, {"stn_a", "100"}});
    const auto notices = ValidateTargetNames(rows, "STN_A");
    EXPECT_EQ(rows[0].name, "P_1");
    EXPECT_EQ(rows[1].name, "P_2");
    EXPECT_EQ(rows[2].name, "P__3");
    EXPECT_EQ(rows[3].name, "P.4");  // dots stay
    EXPECT_EQ(rows[4].name, "stn_a");
    ASSERT_EQ(notices.size(), 4u);
    EXPECT_EQ(notices[0], "1行点名含有逗号、冒号或换行，自动改为\rP_1");
    EXPECT_EQ(notices[3], "5行点名与测站名重复，请修改!");
}

TEST(TaskList, EditorContentCodes)
{
    EXPECT_EQ(EditorContentCode(true, true, "3"), "113");
    EXPECT_EQ(EditorContentCode(true, false, "3"), "100");
    EXPECT_EQ(EditorContentCode(false, true, "0"), "010");
    EXPECT_EQ(EditorContentCode(true, true, ""), "110");
    EXPECT_EQ(EditorContentCode(true, true, "x"), "110");

    const TContentEditors e = EditorsOfContent("113");
    EXPECT_TRUE(e.direction);
    EXPECT_TRUE(e.zenithDistance);
    EXPECT_EQ(e.count, "3");
    const TContentEditors shortCode = EditorsOfContent("1");
    EXPECT_TRUE(shortCode.direction);
    EXPECT_FALSE(shortCode.zenithDistance);
    EXPECT_EQ(shortCode.count, "");

    EXPECT_EQ(NextPrismItem(3, -1), 0);
    EXPECT_EQ(NextPrismItem(3, 0), 1);
    EXPECT_EQ(NextPrismItem(3, 2), 2);
    EXPECT_EQ(NextPrismItem(0, 0), -1);
}

TEST(TaskList, RowsOfASetReadShortLines)
{
    const TTaskRows rows = RowsOfSet({"2,0,0", "A,100,1.5,1", "B"});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (TTaskRow{"A", "100", "1.5", "1"}));
    EXPECT_EQ(rows[1], (TTaskRow{"B", "", "", ""}));
}

// A prism number typed "1,2" once made the line "P1,111,1.5,1,2", read back as prism 1. It
// is repaired as the prism ids of instParam.txt are ("1_2", so the two still match), with a
// notice; and whatever a row holds, its line reads back as the four fields it was built of.
TEST(TaskList, APrismNumberOrAnyFieldWithACommaStaysInItsField)
{
    TTaskRows rows = {TTaskRow{"P1", "111", "1.5", "1,2"}, TTaskRow{"P2", "111", "1.5", "B\r\n3"},
                      TTaskRow{"P3", "111", "1.5", "="}};
    const std::vector<std::string> notices = ValidateTargetNames(rows, "STN_A");
    EXPECT_EQ(notices, (std::vector<std::string>{"1行镜号含有逗号或换行，自动改为\r1_2",
                                                 "2行镜号含有逗号或换行，自动改为\rB__3"}));
    EXPECT_EQ(rows[0].prismNumber, "1_2");
    EXPECT_EQ(rows[2].prismNumber, "=");

    for (const TTaskRow& row : {TTaskRow{"P1", "111", "1.5", "1,2"}, TTaskRow{"P1", "1,1", "1.5", "1"},
                                TTaskRow{"P1", "111", "1,5", "1"}, TTaskRow{"P,1", "111", "1.5", "1"},
                                TTaskRow{"P1", "111", "1.5", "1\n2"}}) {
        std::vector<std::string> points;
        const TTaskSet set = BuildSetFromRows({row}, "STN_A", points);
        ASSERT_EQ(set.size(), 2u);
        EXPECT_EQ(SplitToList(set[1], ',').size(), 4u) << set[1];
        EXPECT_EQ(set[1].find_first_of("\r\n"), std::string::npos);
        const TTaskRows back = RowsOfSet(set);
        EXPECT_EQ(BuildSetFromRows(back, "STN_A", points), set);
    }
    std::vector<std::string> points;
    EXPECT_EQ(BuildSetFromRows({TTaskRow{"P1", "111", "1.5", "1,2"}}, "STN_A", points).at(1), "P1,111,1.5,1_2");
}

TEST(TaskList, PrismHeightsThatAreNoNumbersAreNamedBySetAndRow)
{
    EXPECT_EQ(TaskListPrismHeightRefusal({{"0,1,1", "P1,111,1.5,1", "P2,111,,1"}, {"0,1,1", "P1,111,-0.2,1"}}), "");
    EXPECT_EQ(TaskListPrismHeightRefusal({{"0,1,1", "P1,111,1.5a,1"}}), "第1测回1行棱镜高必须是数字!");
    EXPECT_EQ(TaskListPrismHeightRefusal(
                  {{"0,1,1", "P1,111,1.5,1"}, {"0,1,1", "P1,111,1.5,1", "P2,111,abc,1", "P3,111,x,1"}}),
              "第2测回2行棱镜高必须是数字!");
    EXPECT_EQ(SetPrismHeightRefusal({"0,1,1", "P1,111,1.5 m,1"}, 4), "第5测回1行棱镜高必须是数字!");
    EXPECT_EQ(TaskListPrismHeightRefusal({}), "");
}
