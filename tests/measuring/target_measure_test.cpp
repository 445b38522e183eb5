// Measuring one target: the rules (search windows, aiming in face right, the prompt, the
// grid's angle text, the questions, the distance spread) and, through short runs of typed
// readings, the distance status, the face check and the face-right column of the grid.

#include <gtest/gtest.h>

#include "measuring/target_measure.h"
#include "tests/measuring/run_fixture.h"

using namespace rondavo;
using namespace runtest;

namespace {

// One set with P1 only, typed readings through the scripted dialogs.
struct TypedTarget {
    RunBench b;
    sim::Target p1 = ThreeTargets(sim::Family::Tps1000, "TCA2003").targets[0];

    TypedTarget()
    {
        b.Offline();
        b.Plan({{"0,1,1", "P1,111,1.5,1"}});
    }
    void Prompt(bool left)
    {
        b.dialogs.acknowledge(std::string(left ? "正镜" : "倒镜") + " 测量 方向值 天顶距 距离\r照准 P1 点后按 OK !");
    }
    void Inputs(const std::string& d, const std::string& hz, const std::string& v)
    {
        b.dialogs.input(d).input(hz).input(v);
    }
    void Run()
    {
        b.dialogs.acknowledge("完成任务!");
        b.run->btnSVYClick();
        ASSERT_TRUE(b.Finished());
    }
    // The distance line of P1 in the station file.
    std::string DistanceLine() { return FileLines(b.Path("SURVEY/STN_A")).at(10); }
    const TgeneralSurvey& Record() { return b.state.SetRecords.at(0).targets.at(0); }
};

}  // namespace

TEST(TargetRules, SearchWindows)
{
    const TSearchWindows none = SearchWindows(2.0, 0.0, 0.0);
    EXPECT_EQ(none.hz, 0.0002908882086657216);
    EXPECT_EQ(none.v, 0.0002908882086657216);
    const TSearchWindows steep = SearchWindows(2.0, 0.0, -4.0);
    EXPECT_EQ(steep.hz, DefaultSearchWindow);
    EXPECT_DOUBLE_EQ(steep.v, 0.5);
    const TSearchWindows far = SearchWindows(2.0, 300.0, 400.0);
    EXPECT_DOUBLE_EQ(far.hz, 2.0 / 300.0);
    EXPECT_DOUBLE_EQ(far.v, 2.0 / 500.0);
}

TEST(TargetRules, AimingInFaceRight)
{
    EXPECT_DOUBLE_EQ(AimedDirection(200.1230, false), DmsToRad(20.1230));
    EXPECT_DOUBLE_EQ(AimedDirection(10.0, false), DmsToRad(190.0));
    EXPECT_DOUBLE_EQ(AimedDirection(10.0, true), DmsToRad(10.0));
    EXPECT_DOUBLE_EQ(AimedZenith(89.3015, false), TwoPi - DmsToRad(89.3015));
    EXPECT_DOUBLE_EQ(AimedZenith(89.3015, true), DmsToRad(89.3015));
}

TEST(TargetRules, TextsOfTheTarget)
{
    EXPECT_EQ(ManualAimText(true, true, true, true, "P3"), "正镜 测量 方向值 天顶距 距离\r照准 P3 点后按 OK !");
    EXPECT_EQ(ManualAimText(false, false, true, false, "A"), "倒镜 测量  天顶距 \r照准 A 点后按 OK !");
    EXPECT_EQ(AngleCellText(5.5), "  5.50000");
    EXPECT_EQ(AngleCellText(50.0), " 50.00000");
    EXPECT_EQ(AngleCellText(150.12345), "150.12345");
    // A 2C of 75" with an index error of 10"; then both over the limit.
    EXPECT_EQ(FaceDifferenceQuestion(true, false),
              "方向值正倒镜测量差异太大!\r\n如果接受本次测量数据请按Yes,  不接受按No(重测)");
    EXPECT_EQ(FaceDifferenceQuestion(true, true).substr(0, 27), "方向值天顶距正倒镜");
    EXPECT_EQ(LearnDifferenceQuestion(), "本次测量与点学习的位置差异超过60秒!\r\n如果接受本次测量数据按Yes,  不接受按No(重测)");
}

TEST(TargetRules, DistanceSpread)
{
    struct Case {
        std::vector<std::string> readings;
        int wanted, limit;
        bool within;
    } cases[] = {
        {{"100.0012", "100.0030", "100.0020"}, 3, 5, true},   // 1.8 mm
        {{"100.0012", "100.0030", "100.0090"}, 3, 5, false},  // 7.8 mm
        {{"100.0012", "-1.0000", "100.0030", "100.0020"}, 3, 5, false},  // a reading not counted still counts here
        {{"0.0000"}, 1, 5, false},
        {{""}, 1, 5, false},
        {{"85.1234"}, 1, 5, true},
        {{}, 0, 5, true},
    };
    for (const Case& c : cases) EXPECT_EQ(DistanceReadingsWithin(c.readings, c.wanted, c.limit), c.within);
}

TEST(TargetRules, FaceDistances)
{
    TgeneralSurvey rec;
    rec.nH = 1;
    rec.nV = 1;
    rec.nS = 2;
    rec.readings = {10.2, 89.3, 120.4567, 120.4569, 190.2, 270.3, 0.0, 120.4570, 1.5};
    EXPECT_DOUBLE_EQ(*FaceDistanceMean(rec, true), 120.4568);
    EXPECT_DOUBLE_EQ(*FaceDistanceMean(rec, false), 120.4570);  // a 0 is no distance
    rec.readings[7] = 0.0;
    EXPECT_FALSE(FaceDistanceMean(rec, false));
    rec.nS = 0;
    EXPECT_FALSE(FaceDistanceMean(rec, true));

    EXPECT_TRUE(FaceDistancesWithin(120.4567, 120.4616, 5));
    EXPECT_TRUE(FaceDistancesWithin(120.4567, 120.4518, 5));
    EXPECT_FALSE(FaceDistancesWithin(120.4567, 120.4618, 5));
    EXPECT_FALSE(FaceDistancesWithin(1000.0, 120.4567, 5));
    EXPECT_FALSE(FaceDistancesWithin(120.4567, 120.4568, 0));
    EXPECT_EQ(FaceDistanceQuestion(1000.0, 120.4567),
              "正倒镜距离差异超限！正镜1000.0000m，倒镜120.4567m\r\n重测请按【重试】,否则按【忽略】：");
}

// statusS is 255 exactly while a stored distance is 0: a zero measured again clears it, a
// zero accepted with Ignore keeps it. A typed distance that is no number reads as 0 too, but
// its question says what is wrong with it (a typed 0 keeps the limit question), and a retry
// clears it.
TEST(TargetMeasure, ZeroDistanceStatus)
{
    struct Case {
        std::string typed;
        int answer;
        std::string line;
        std::uint8_t status;
    } cases[] = {
        {"0", DlgRetry, "0,120.4567,120.4567,0.0,120.4567", 0},
        {"0", DlgIgnore, "255,0.0000,120.4567,0.0,120.4567", 255},
        {"abc", DlgIgnore, "255,0.0000,120.4567,0.0,120.4567", 255},
        {"120.4567a", DlgIgnore, "255,0.0000,120.4567,0.0,120.4567", 255},
        {"1,5", DlgRetry, "0,120.4567,120.4567,0.0,120.4567", 0},
        {"", DlgRetry, "0,120.4567,120.4567,0.0,120.4567", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.typed + "' " + std::to_string(c.answer));
        TypedTarget t;
        t.Prompt(true);
        t.b.dialogs.input(c.typed);
        t.b.dialogs.answer(c.answer, "", c.typed == "0" ? DistanceQuestion : DistanceNotNumberQuestion);
        t.b.dialogs.input("10.2030").input("89.3015");
        if (c.answer == DlgRetry) {
            // Measured again: the distance only (the angles were taken).
            t.b.dialogs.acknowledge(ManualAimText(true, false, false, true, "P1"));
            t.b.dialogs.input("120.4567");
        }
        t.Prompt(false);
        t.Inputs("120.4567", "190.2030", "270.2945");
        t.Run();
        EXPECT_EQ(t.Record().statusS, c.status);
        EXPECT_EQ(t.DistanceLine(), c.line);
    }
}

// Two readings a face: the number typed after "abc" does not turn it into a limit question.
TEST(TargetMeasure, TypedDistanceThatIsNoNumber)
{
    RunBench b;
    b.Offline();
    b.Plan({{"0,1,1", "P1,112,1.5,1"}});
    b.dialogs.acknowledge("正镜 测量 方向值 天顶距 距离\r照准 P1 点后按 OK !");
    b.dialogs.input("abc").input("10.2030").input("89.3015");
    b.dialogs.acknowledge(ManualAimText(true, false, false, true, "P1"));
    b.dialogs.input("120.4567");
    b.dialogs.answer(DlgRetry, "", DistanceNotNumberQuestion);
    for (int i = 0; i < 2; ++i) {
        b.dialogs.acknowledge(ManualAimText(true, false, false, true, "P1"));
        b.dialogs.input("120.4567");
    }
    b.dialogs.acknowledge("倒镜 测量 方向值 天顶距 距离\r照准 P1 点后按 OK !");
    b.dialogs.input("120.4567").input("190.2030").input("270.2945");
    b.dialogs.acknowledge(ManualAimText(false, false, false, true, "P1"));
    b.dialogs.input("120.4569");
    b.dialogs.acknowledge("完成任务!");
    b.run->btnSVYClick();
    ASSERT_TRUE(b.Finished());
    EXPECT_EQ(b.state.SetRecords.at(0).targets.at(0).statusS, 0);
}

// The instrument aiming by itself measured a face's distances again without end while their
// spread broke a limit it cannot meet: 0 mm, or 1 mm with 20 mm of noise. Now the third
// failed check in a row asks; Retry measures three more times, Ignore keeps the readings.
TEST(TargetMeasure, AutomaticDistanceSpreadThatCannotBeMetAsksAfterThreeChecks)
{
    for (const char* limit : {"0", "1"}) {
        SCOPED_TRACE(limit);
        RunBench b;
        b.Automatic({{"3,3,3", "P1,111,1.5,1", "P2,113,1.6,2", "P3,111,1.5,1"}});
        b.station->Update([](sim::Scene& s) { s.distanceNoiseMm = 20.0; });
        b.ui.limits.Edit27 = limit;
        const std::string question = DistanceRepeatQuestion(3);
        EXPECT_EQ(question, "距离读数连续3次超限！重测请按【重试】,否则按【忽略】：");
        b.dialogs.answer(DlgRetry, "", question);   // P2 face left
        b.dialogs.answer(DlgIgnore, "", question);
        b.dialogs.answer(DlgIgnore, "", question);  // P2 face right
        b.dialogs.acknowledge("完成任务!");
        b.run->btnSVYClick();
        ASSERT_TRUE(b.Finished());
        // P1 and P3 one reading a face; P2 three checks of three readings, three times.
        EXPECT_EQ(b.Count("距离检查"), 4u + 3u * 9u);
        const TgeneralSurvey& p2 = b.state.SetRecords.at(0).targets.at(1);
        EXPECT_EQ(p2.statusS, 0);
        for (int face : {0, 1}) {
            const int first = face * ReadingsPerFace(p2) + p2.nH + p2.nV;
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(ReadingAt(p2, first + j), 85.1234, 0.1);
        }
    }
}

// Faces more than 60" apart: the question through the thread's message box; No measures
// the face again, Yes keeps the reading.
TEST(TargetMeasure, FacesTooFarApart)
{
    const std::string question = FaceDifferenceQuestion(true, false);
    for (int answer : {DlgNo, DlgYes}) {
        SCOPED_TRACE(answer);
        TypedTarget t;
        t.Prompt(true);
        t.Inputs("120.4567", "10.2030", "89.3015");
        t.Prompt(false);
        t.Inputs("120.4567", "190.2145", "270.2945");  // 2C -75"
        t.b.dialogs.answer(answer, "警告", question);
        if (answer == DlgNo) {
            t.b.dialogs.acknowledge(ManualAimText(false, true, true, false, "P1"));
            t.b.dialogs.input("190.2030").input("270.2945");
        }
        t.Run();
        EXPECT_EQ(FileLines(t.b.Path("SURVEY/STN_A")).at(8),
                  answer == DlgNo ? "0,10.20300,190.20300,0.00,10.203000" : "0,10.20300,190.21450,-75.00,10.210750");
    }
}

// Typed readings of three targets: a face's distance of P1 far from the other face's (a
// slip of the keys) is asked about in face right, through the thread's message box, with the
// faces' distances; Ignore takes it as typed, Retry asks for face right's distance again.
// Within the limit of a face's distance readings (5 mm) nothing is asked.
TEST(TargetMeasure, TypedFaceDistancesFarApart)
{
    const std::string normal = "P1,0.000000,1,89.301500,1,120.4567,1,120.4522,-0.4565,1";
    const struct {
        const char* left;
        const char* right;
        int answer;  // 0: no question
        std::string result;
    } cases[] = {
        {"1e3", "120.4567", DlgIgnore, "P1,0.000000,1,89.301500,1,560.2283,1,560.2074,3.3727,1"},
        {"99999", "120.4567", DlgIgnore, "P1,0.000000,1,89.301500,1,50059.7283,1,50057.8539,628.3635,1"},
        {"1204567", "120.4567", DlgIgnore, "P1,0.000000,1,89.301500,1,602343.7283,1,602321.1736,33683.1168,1"},
        {"120.4567", "1204567", DlgRetry, normal},
        {"120.4567", "1e3", DlgRetry, normal},
        {"120.4567", "120.4616", 0, "P1,0.000000,1,89.301500,1,120.4591,1,120.4546,-0.4564,1"},
        {"120.4567", "120.4518", 0, "P1,0.000000,1,89.301500,1,120.4543,1,120.4497,-0.4565,1"},
        {"120.4567", "120.4618", DlgIgnore, "P1,0.000000,1,89.301500,1,120.4592,1,120.4547,-0.4564,1"},
    };
    const sim::Scene scene = ThreeTargets(sim::Family::Tps1000, "TCA2003");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.left) + " / " + c.right);
        RunBench b;
        b.Offline();
        b.Prisms();
        b.Plan({{"3,3,3", "P1,111,1.5,1", "P2,111,1.6,2", "P3,111,1.5,1"}});
        b.Typed(scene.targets[0], true, c.left);
        for (int i : {1, 2}) b.Typed(scene.targets[i], true);
        for (int i : {2, 1}) b.Typed(scene.targets[i], false);
        const sim::Target& p1 = scene.targets[0];
        b.dialogs.acknowledge("倒镜 测量 方向值 天顶距 距离\r照准 P1 点后按 OK !");
        b.dialogs.input(c.right);
        if (c.answer)
            b.dialogs.answer(c.answer, "警告", FaceDistanceQuestion(StrToFloatSafe(c.left), StrToFloatSafe(c.right)));
        b.dialogs.input(Dms(Normalize2Pi(p1.hz + Pi), 4)).input(Dms(TwoPi - p1.v, 4));
        if (c.answer == DlgRetry) {
            b.dialogs.acknowledge(ManualAimText(false, false, false, true, "P1"));
            b.dialogs.input("120.4567");
        }
        b.dialogs.acknowledge("完成任务!");
        b.run->btnSVYClick();
        ASSERT_TRUE(b.Finished());
        const std::vector<std::string> lines = FileLines(b.Path("SURVEY/STN_A"));
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[lines.size() - 3], c.result);
        EXPECT_EQ(b.dialogs.remaining(), 0u);
    }
}

// Column 1 of the face-right row shows what the visible columns allow: the 2C, else the
// index error, else the distance difference in mm.
TEST(TargetMeasure, TheFaceRightRowShowsTheDifference)
{
    struct Case {
        std::set<int> hidden;
        std::string shown;
    } cases[] = {{{}, "-10.0"}, {{2}, "5.0"}, {{2, 3}, "2.0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        TypedTarget t;
        for (int col : c.hidden) t.b.ui.grids["sgrd_crntSet"].hidden.insert(col);
        std::string faceRight;
        t.b.ui.afterJob = [&] {
            if (!t.b.ui.statuses.empty() && t.b.ui.statuses.back() == "测回备份") faceRight = t.b.ui.Cell("sgrd_crntSet", 1, 2);
        };
        t.Prompt(true);
        t.Inputs("120.4567", "10.2030", "89.3015");
        t.Prompt(false);
        t.Inputs("120.4587", "190.2040", "270.2955");
        t.Run();
        EXPECT_EQ(faceRight, c.shown);
    }
}

// In the automatic mode a reading far from the learned direction is asked about, and face
// left refreshes the learned values from what was measured.
TEST(TargetMeasure, FarFromTheLearnedDirection)
{
    RunBench b;
    b.Automatic({{"0,1,1", "P1,111,1.5,1"}});
    b.ui.Cell("SGRD_learnpnt", 1, 1) = "10.2230";  // 2' off; fine aiming finds the prism
    b.dialogs.answer(DlgYes, "警告", LearnDifferenceQuestion());
    b.dialogs.acknowledge("完成任务!");
    b.run->btnSVYClick();
    ASSERT_TRUE(b.Finished());
    EXPECT_EQ(b.ui.Cell("SGRD_learnpnt", 1, 1), "10.2030");
    EXPECT_EQ(b.ui.Cell("SGRD_learnpnt", 2, 1), "89.3015");
    EXPECT_EQ(FileLines(b.Path("SURVEY/STN_A")).at(8), "0,10.20300,190.20300,0.00,10.203000");
}
