// The start of a set: its task lines into a new set record and the measuring grid, the
// closing direction, target ids, and the check of the learned directions.

#include <gtest/gtest.h>

#include "measuring/set_start.h"
#include "tests/measuring/run_fixture.h"

using namespace rondavo;
using namespace runtest;

namespace {

struct Loaded {
    bool closureOn;
    int targetCount;
    int closureTarget;
    std::size_t gridRows;
};

Loaded Load(RunBench& b, const TTaskSet& set, std::uint8_t closureOn, std::uint8_t threshold)
{
    b.state.TaskList = {set};
    b.state.MeasLimits.closureOn = closureOn;
    b.state.MeasLimits.closureThreshold = threshold;
    b.state.Run.CurrentSetIndex = 0;
    LoadCurrentSetTask(*b.run);
    const TRunControl& rc = b.state.Run;
    return {rc.ClosureOn == 1, rc.TargetCount, rc.ClosureTargetIndex, b.ui.grids["sgrd_crntSet"].rows.size()};
}

}  // namespace

TEST(SetStart, ClosingDirection)
{
    const TTaskSet four = {"4,4,4", "A,111,1.5,1", "B,111,1.5,2", "C,111,1.5,1", "D,111,1.5,1"};
    const TTaskSet three = {"3,3,3", "A,111,1.5,1", "B,111,1.5,1", "C,111,1.5,1"};
    const TTaskSet zenithFirst = {"4,4,4", "A,011,1.5,1", "B,111,1.5,7", "C,111,1.5,1", "D,111,1.5,1"};
    const TTaskSet noHeader = {"x", "A,111,1.5,1", "B,111,1.5,1", "C,111,1.5,1", "D,111,1.5,1"};
    // Whole-set re-measure tasks of a closed set: the zero target first and last.
    const TTaskSet whole = {"4,0,0", "A,100,1.5000,1", "B,100,1.6000,2", "C,100,1.5000,1", "a ,100,1.5000,9"};
    const TTaskSet wholeOnB = {"4,1,1", "A,011,1.5000,1", "B,100,1.6000,7", "C,100,1.5000,1", "B,100,1.6000,7"};
    const TTaskSet endsWithA111 = {"4,4,4", "A,111,1.5,1", "B,111,1.5,2", "C,111,1.5,1", "A,111,1.5,1"};
    const TTaskSet endsWithAOther = {"4,0,0", "A,100,1.5,1", "B,100,1.5,2", "C,100,1.5,1", "AB,100,1.5,1"};
    const TTaskSet twice = {"2,0,0", "A,100,1.5,1", "A,100,1.5,1"};
    struct Case {
        const char* what;
        TTaskSet set;
        std::uint8_t on, threshold;
        Loaded expected;
    } cases[] = {
        {"four directions over 3", four, 1, 3, {true, 5, 0, 11}},
        {"three directions", three, 1, 3, {false, 3, 0, 7}},
        {"threshold 0", four, 1, 0, {false, 4, 0, 9}},
        {"check off", four, 0, 3, {false, 4, 0, 9}},
        {"first target without direction", zenithFirst, 1, 3, {true, 5, 1, 11}},
        {"header without a number", noHeader, 1, 3, {false, 4, 0, 9}},
        {"task's own closing line", whole, 1, 3, {true, 4, 0, 9}},
        {"task's own closing line, closure off", whole, 0, 3, {false, 4, 0, 9}},
        {"task's own closing line on the first direction target", wholeOnB, 1, 3, {true, 4, 1, 9}},
        {"last line repeats the reference with more than a direction", endsWithA111, 1, 3, {true, 5, 0, 11}},
        {"last line names another target", endsWithAOther, 1, 3, {true, 5, 0, 11}},
        {"the reference and its closing alone", twice, 1, 1, {true, 2, 0, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunBench b;
        b.Offline();
        const Loaded l = Load(b, c.set, c.on, c.threshold);
        EXPECT_EQ(l.closureOn, c.expected.closureOn);
        EXPECT_EQ(l.targetCount, c.expected.targetCount);
        EXPECT_EQ(l.closureTarget, c.expected.closureTarget);
        EXPECT_EQ(l.gridRows, c.expected.gridRows);
        ASSERT_EQ(b.state.SetRecords.size(), 1u);
        ASSERT_EQ(b.state.SetRecords[0].targets.size(), static_cast<std::size_t>(c.expected.targetCount));
        if (!l.closureOn) {
            // Every line an ordinary target with its prism height.
            for (const TgeneralSurvey& t : b.state.SetRecords[0].targets) EXPECT_NE(t.readings.back(), 0.0);
            continue;
        }
        // The closing row repeats the reference target: one direction, its prism.
        const int r = 2 * l.targetCount - 1;
        const int ref = l.closureTarget;
        EXPECT_EQ(b.ui.Cell("sgrd_crntSet", 0, r), b.ui.Cell("sgrd_crntSet", 0, 2 * ref + 1));
        EXPECT_EQ(b.ui.Cell("sgrd_crntSet", 5, r) + b.ui.Cell("sgrd_crntSet", 6, r) + b.ui.Cell("sgrd_crntSet", 7, r),
                  "100");
        EXPECT_EQ(b.ui.Cell("sgrd_crntSet", 8, r), b.ui.Cell("sgrd_crntSet", 8, 2 * ref + 1));
        const TgeneralSurvey& closing = b.state.SetRecords[0].targets.back();
        EXPECT_EQ(closing.id, b.state.SetRecords[0].targets[ref].id);
        EXPECT_EQ(closing.nH, 1);
        EXPECT_EQ(closing.nV + closing.nS, 0);
        EXPECT_EQ(closing.readings, (onearray{0, 0, 0}));
    }
}

TEST(SetStart, RecordsAndGridOfTheSet)
{
    RunBench b;
    b.Offline();
    b.Prisms();
    b.ui.texts["Edit2"] = "1.532";
    b.state.StationName = "STN_A";
    b.state.StationPoints = {"STN_A", "P1"};
    Load(b, {"0,1,1", " p2 ,1x3,1.75,2", "P1,111,1.5,9"}, 1, 3);
    const Tgeneral1Set& set = b.state.SetRecords.at(0);
    EXPECT_FLOAT_EQ(set.instHeight, 1.532f);
    ASSERT_EQ(set.targets.size(), 2u);
    const TgeneralSurvey& p2 = set.targets[0];
    EXPECT_EQ(b.ui.Cell("sgrd_crntSet", 0, 1), "P2");  // upper-cased and trimmed
    EXPECT_EQ(p2.id, 2);                              // a new point
    EXPECT_EQ(p2.nH, 1);
    EXPECT_EQ(p2.nV, 0);                              // "x" is no count
    EXPECT_EQ(p2.nS, 3);
    EXPECT_EQ(p2.readings.size(), 9u);
    EXPECT_EQ(p2.readings.back(), 1.75);
    EXPECT_EQ(p2.prismLabel, "2");
    EXPECT_EQ(p2.prismCorrection.x, 1.5);
    EXPECT_EQ(b.ui.Cell("sgrd_crntSet", 6, 1), "x");
    EXPECT_EQ(b.ui.Cell("sgrd_crntSet", 8, 1), "2");
    EXPECT_EQ(set.targets[1].id, 1);
    EXPECT_EQ(set.targets[1].prismCorrection.x, 0.0);  // an unknown prism
    EXPECT_EQ(b.state.StationPoints, (std::vector<std::string>{"STN_A", "P1", "P2"}));
}

// A target named like the station keeps one id over all sets, so the between-set checks
// pair its observations.
TEST(SetStart, ATargetNamedLikeTheStationKeepsItsId)
{
    RunBench b;
    b.Offline();
    b.state.StationName = "STN_A";
    b.state.StationPoints = {"STN_A", "P1"};
    const TTaskSet set = {"2,2,2", "P1,111,1.5,1", "stn_a,111,1.5,1"};
    Load(b, set, 0, 3);
    Load(b, set, 0, 3);
    EXPECT_EQ(b.state.StationPoints, (std::vector<std::string>{"STN_A", "P1", "STN_A"}));
    ASSERT_EQ(b.state.SetRecords.size(), 2u);
    EXPECT_EQ(b.state.SetRecords[0].targets[1].id, 2);
    EXPECT_EQ(b.state.SetRecords[1].targets[1].id, 2);
}

TEST(SetStart, ASetThatIsGoneLoadsNothing)
{
    RunBench b;
    b.Offline();
    b.state.TaskList.clear();
    b.state.Run.CurrentSetIndex = 3;
    LoadCurrentSetTask(*b.run);
    EXPECT_EQ(b.state.Run.TargetCount, 0);
    ASSERT_EQ(b.state.SetRecords.size(), 1u);
    EXPECT_EQ(b.state.SetRecords[0].status, StatusDiscarded);
}

TEST(SetStart, LearnedDirectionsOfTheSet)
{
    RunBench b;
    b.state.TaskList = {{"3,3,3", "P1,111,1.5,1", "P2,111,1.5,1", "P3,111,1.5,1"}};
    b.state.Run.CurrentSetIndex = 0;
    b.ui.FillGridRow("SGRD_learnpnt", 1, {"P1", "10.2030", "89.3015"});
    b.ui.FillGridRow("SGRD_learnpnt", 2, {"P2", "130.1512", "92.1527"});
    b.ui.FillGridRow("SGRD_learnpnt", 3, {"P3", "250.4518", "88.0041"});
    PreparePointLearning(*b.run);
    EXPECT_EQ(b.state.Run.PointsLearned, 1);
    EXPECT_EQ(b.ui.shownPage, "");

    b.ui.Cell("SGRD_learnpnt", 2, 3) = " ";
    b.dialogs.acknowledge("还有点不能找到目标，请\"点学习\"");
    PreparePointLearning(*b.run);
    EXPECT_EQ(b.state.Run.PointsLearned, 0);
    EXPECT_EQ(b.ui.shownPage, "PageControl2/tabsheet_learnpnt");
}

// The targets are found by name, as the first aim finds them: a target standing twice in
// the set (a whole-set re-measure of a closed set) has one row, and rows in another order
// or of other targets change nothing.
TEST(SetStart, LearnedDirectionsFoundByName)
{
    const TTaskSet whole = {"4,0,0", "P1,100,1.5000,1", "p2 ,100,1.6000,2", "P3,100,1.5000,1", "P1,100,1.5000,1"};
    const std::vector<std::vector<std::string>> learned = {{"P3", "250.4518", "88.0041"},
                                                           {"X9", "", ""},
                                                           {" p1", "10.2030", "89.3015"},
                                                           {"P2", "130.1512", "92.1527"}};
    struct Case {
        const char* what;
        int emptyRow;  // 0: none; else its zenith is emptied
        int removedRow;
        bool learned;
    } cases[] = {
        {"every target learned", 0, 0, true},
        {"P2 without zenith", 4, 0, false},
        {"P1 (twice in the set) without zenith", 3, 0, false},
        {"the other point without values", 0, 0, true},
        {"P3 missing", 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunBench b;
        b.state.TaskList = {whole};
        b.state.Run.CurrentSetIndex = 0;
        int row = 1;
        for (std::size_t i = 0; i < learned.size(); ++i)
            if (static_cast<int>(i) + 1 != c.removedRow) b.ui.FillGridRow("SGRD_learnpnt", row++, learned[i]);
        if (c.emptyRow) b.ui.Cell("SGRD_learnpnt", 2, c.emptyRow) = "";
        if (!c.learned) b.dialogs.acknowledge("还有点不能找到目标，请\"点学习\"");
        PreparePointLearning(*b.run);
        EXPECT_EQ(b.state.Run.PointsLearned, c.learned ? 1 : 0);
    }
}

TEST(SetStart, HeaderCounts)
{
    EXPECT_EQ(SetDirectionCount({"3,3,3"}), 3);
    EXPECT_EQ(SetDirectionCount({"12 0 0"}), 12);
    EXPECT_EQ(SetDirectionCount({"x,1,1"}), 0);
    EXPECT_EQ(SetDirectionCount({}), 0);
    EXPECT_EQ(ContentDigit("113", 2), 3);
    EXPECT_EQ(ContentDigit("11", 2), 0);
    EXPECT_EQ(ContentDigit("1-3", 1), 0);
}

// A prism height of letters ("1.5a", from a list built in code or a task file of an older
// build) once read as 0 at the set's start, and a typed run stored P1's height difference
// 1.5 m too high (2.5435 for 1.0435), with no notice. 开始 now refuses such a list with the
// task page's notice naming the set and the row, and nothing starts; the list mended, the
// same run stores the height difference of the prism height typed.
TEST(SetStart, APrismHeightOfLettersNeverReachesAResult)
{
    const sim::Scene scene = ThreeTargets(sim::Family::Tps1000, "TCA2003");
    RunBench b;
    b.Offline();
    b.ui.texts["Edit2"] = "1.5";
    b.Plan({{"0,1,1", "P1,111,1.5,1"}, {"0,1,1", "P1,111,1.5a,1"}});
    b.dialogs.acknowledge("第2测回1行棱镜高必须是数字!");
    b.run->btnSVYClick();
    EXPECT_FALSE(b.run->RunExists());
    EXPECT_TRUE(b.state.SetRecords.empty());
    EXPECT_FALSE(std::filesystem::exists(b.Path("SVYBAK")));
    EXPECT_EQ(b.dialogs.remaining(), 0u);

    b.state.TaskList = {{"0,1,1", "P1,111,1.5,1"}};
    b.Typed(scene.targets[0], true);
    b.Typed(scene.targets[0], false);
    b.dialogs.acknowledge("完成任务!");
    b.run->btnSVYClick();
    ASSERT_TRUE(b.Finished());
    std::vector<std::string> results;
    for (const std::string& line : FileLines(b.Path("SURVEY/STN_A")))
        if (line.rfind("P1,,,", 0) == 0) results.push_back(line);
    EXPECT_EQ(results, (std::vector<std::string>{"P1,,,89.301500,1,120.4567,1,120.4522,1.0435,1"}));
}

// A set that reaches its start with such a height all the same (put into the list while the
// run goes on) is not observed: no target record, the set kept as discarded, and told.
TEST(SetStart, ASetWithAPrismHeightOfLettersIsNotObserved)
{
    for (const char* height : {"1.5a", "abc", "1.5 m"}) {
        SCOPED_TRACE(height);
        RunBench b;
        b.Offline();
        b.state.StationName = "STN_A";
        b.dialogs.acknowledge("第1测回2行棱镜高必须是数字!");
        Load(b, {"2,0,0", "P1,100,1.5,1", std::string("P2,100,") + height + ",1"}, 1, 3);
        EXPECT_EQ(b.dialogs.remaining(), 0u);
        EXPECT_EQ(b.state.Run.TargetCount, 0);
        ASSERT_EQ(b.state.SetRecords.size(), 1u);
        EXPECT_EQ(b.state.SetRecords[0].status, StatusDiscarded);
        EXPECT_TRUE(b.state.SetRecords[0].targets.empty());
    }
}
