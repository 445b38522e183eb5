// Whole measuring runs against the simulated total station for every driver family, and
// one of typed readings: the station data file, the set backups, BAKINST.TXT, BAKHIST.TXT
// and the task files that land in the project folder, line by line against texts worked
// from the scene (tests/data/measuring). Two sets of three targets each.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/measuring/run_fixture.h"

using namespace runtest;
using rondavo::TTaskSet;

namespace {

TarrList TwoSets(const TTaskSet& set) { return {set, set}; }

const TTaskSet ThreeTargets111 = {"3,3,3", "P1,111,1.5,1", "P2,111,1.6,2", "P3,111,1.5,1"};

// Every file the run leaves, against <prefix>_<file>.txt; the task file twice (start and
// end of the run) against <task>.
void ExpectRunFiles(const RunBench& b, const std::string& prefix, const std::string& task)
{
    ExpectFile(b.Path("SURVEY/STN_A"), prefix + "_station.txt");
    EXPECT_TRUE(EndsLinesWithCrLf(b.Path("SURVEY/STN_A")));
    ExpectFile(b.RunFolder() + "/STN_A.B1", prefix + "_B1.txt");
    ExpectFile(b.RunFolder() + "/STN_A.B2", prefix + "_B2.txt");
    EXPECT_FALSE(std::filesystem::exists(b.RunFolder() + "/STN_A.B3"));
    ExpectFile(b.RunFolder() + "/BAKINST.TXT", prefix + "_bakinst.txt");
    ExpectFile(b.Path(std::string("SVYBAK/") + DayFolder + "/BAKHIST.TXT"), "bakhist.txt");
    ExpectFile(b.RunFolder() + "/STN_A.tsk", task);
    ExpectFile(b.RunFolder() + "/STN_A.tk1", task);
    EXPECT_FALSE(std::filesystem::exists(b.RunFolder() + "/STN_A.tk2"));
}

// The page after a finished run.
void ExpectReadyPage(RunBench& b)
{
    EXPECT_EQ(b.ui.texts["btnSVY"], "开始");
    EXPECT_EQ(b.ui.texts["btnSVYStatus"], "测量就绪");
    EXPECT_EQ(b.ui.texts["Label30"], "/");
    EXPECT_EQ(b.ui.caption, "导线测量");
    EXPECT_FALSE(b.ui.visible["Panel5"]);
    EXPECT_EQ(b.ui.grids["sgrd_crntSet"].rows.size(), 1u);
    EXPECT_EQ(b.state.DataSaved, 1);
    EXPECT_EQ(b.state.Run.MeasWorker, nullptr);
}

std::size_t CountOf(const std::vector<std::string>& list, const std::string& item)
{
    return static_cast<std::size_t>(std::count(list.begin(), list.end(), item));
}

}  // namespace

TEST(RunEndToEnd, Tps1200AutomaticWithClosingDirection)
{
    RunBench b;
    const sim::Scene scene = ThreeTargets(sim::Family::Tps1200, "TS30");
    b.Connect(scene, 2);
    b.Prisms();
    b.Plan(TwoSets(ThreeTargets111));
    b.Learn(scene);
    b.ui.limits.Edit5 = "2";  // three directions close the set
    b.dialogs.acknowledge("完成任务!");
    b.run->btnSVYClick();
    ASSERT_TRUE(b.Finished());

    ExpectRunFiles(b, "tps1200", "three_targets.tsk");
    ExpectReadyPage(b);
    // The status captions of one set, in the order the run writes them.
    const std::vector<std::string>& s = b.ui.statuses;
    const std::vector<std::string> firstSteps = {"测量进行中", "测量准备", "获取任务", "准备点学习", "正镜测量",
                                                 "初瞄目标",   "精瞄目标", "测距离",   "距离检查",   "测角度",
                                                 "角度检查",   "正镜测量"};
    ASSERT_GE(s.size(), firstSteps.size());
    EXPECT_EQ(std::vector<std::string>(s.begin(), s.begin() + firstSteps.size()), firstSteps);
    for (const char* step : {"获取任务", "归零检查", "测回备份", "归零差检查", "进入下测回"})
        EXPECT_EQ(CountOf(s, step), 2u) << step;
    EXPECT_EQ(CountOf(s, "倒镜测量"), 8u);  // three targets and the closing direction, twice
    EXPECT_EQ(CountOf(s, "限差检查"), 1u);
    EXPECT_EQ(std::vector<std::string>(s.end() - 3, s.end()),
              (std::vector<std::string>{"保存数据", "测量收尾", "测量就绪"}));
    EXPECT_EQ(CountOf(s, "2C检查"), 0u);  // the 2C check is off
    // Face left refreshed the learned directions from the measured ones.
    EXPECT_EQ(b.ui.Cell("SGRD_learnpnt", 1, 2), "130.1512");
    EXPECT_EQ(b.ui.Cell("SGRD_learnpnt", 2, 3), "88.0041");
    EXPECT_EQ(b.manual.beeps(), 2);  // "测回完成响声提示"
    // The run's mark on the station check holds only while the run exists.
    EXPECT_EQ(b.ui.tags["Button15"], 0);
}

TEST(RunEndToEnd, Tps1000AutomaticWithOneTargetAimedByHand)
{
    RunBench b;
    const sim::Scene scene = ThreeTargets(sim::Family::Tps1000, "TCA2003");
    b.Connect(scene, 2);
    b.Prisms();
    b.Plan(TwoSets({"3,3,3", "P1,111,1.5,1", "P2,111,1.6,=", "P3,111,1.5,1"}));
    b.Learn(scene);
    // P2 is aimed by hand in both faces of both sets; the first aim has already turned there.
    for (int set = 0; set < 2; ++set) {
        b.dialogs.acknowledge("正镜 测量 方向值 天顶距 距离\r照准 P2 点后按 OK !");
        b.dialogs.acknowledge("倒镜 测量 方向值 天顶距 距离\r照准 P2 点后按 OK !");
    }
    b.dialogs.acknowledge("完成任务!");
    b.run->btnSVYClick();
    ASSERT_TRUE(b.Finished());

    ExpectRunFiles(b, "tps1000", "three_targets_hand.tsk");
    ExpectReadyPage(b);
    EXPECT_EQ(b.instrument.CurrentDriver->MeasureMode, 2);  // restored after every hand-aimed target
    // Target recognition off for the hand-aimed distances, on again after each.
    const std::vector<std::string> r = b.station->requests();
    EXPECT_EQ(CountOf(r, "%R1Q,9018:0"), 4u);
    EXPECT_EQ(CountOf(r, "%R1Q,9018:1"), 4u);
    EXPECT_EQ(b.manual.beeps(), 2 + 4);  // two sets done, four prompts
}

TEST(RunEndToEnd, SetAimedByHand)
{
    RunBench b;
    const sim::Scene scene = ThreeTargets(sim::Family::Set, "SET2C");
    b.Connect(scene, 1);
    b.Prisms();
    b.Plan(TwoSets(ThreeTargets111));
    b.AimOnPrompt(scene);
    for (int set = 0; set < 2; ++set) {
        for (const char* p : {"P1", "P2", "P3"})
            b.dialogs.acknowledge(std::string("正镜 测量 方向值 天顶距 距离\r照准 ") + p + " 点后按 OK !");
        for (const char* p : {"P3", "P2", "P1"})
            b.dialogs.acknowledge(std::string("倒镜 测量 方向值 天顶距 距离\r照准 ") + p + " 点后按 OK !");
    }
    b.dialogs.acknowledge("完成任务!");
    b.run->btnSVYClick();
    ASSERT_TRUE(b.Finished());

    ExpectRunFiles(b, "set", "three_targets.tsk");
    ExpectReadyPage(b);
    EXPECT_EQ(b.instrument.CurrentDriver->MeasureMode, 1);
}

TEST(RunEndToEnd, SetRefusesTheAutomaticMode)
{
    RunBench b;
    b.Connect(ThreeTargets(sim::Family::Set, "SET2C"), 2);
    b.Plan(TwoSets(ThreeTargets111));
    b.dialogs.acknowledge("自动照准开关没有打开，请先打开!");
    b.run->btnSVYClick();
    EXPECT_FALSE(b.run->RunExists());
    EXPECT_EQ(b.ui.texts["btnSVY"], "开始");
    EXPECT_FALSE(std::filesystem::exists(b.Path("SVYBAK")));
}

// The offline driver and typed readings: every direction, zenith angle and distance comes
// from the scripted input boxes; nothing is sent anywhere.
TEST(RunEndToEnd, TypedReadingsWithoutAnInstrument)
{
    RunBench b;
    b.Offline();
    b.Prisms();
    b.Plan(TwoSets(ThreeTargets111));
    const sim::Scene scene = ThreeTargets(sim::Family::Tps1000, "TCA2003");
    for (int set = 0; set < 2; ++set) {
        for (int i : {0, 1, 2}) b.Typed(scene.targets[i], true);
        for (int i : {2, 1, 0}) b.Typed(scene.targets[i], false);
    }
    b.dialogs.acknowledge("完成任务!");
    b.run->btnSVYClick();
    ASSERT_TRUE(b.Finished());

    ExpectRunFiles(b, "typed", "three_targets.tsk");
    ExpectReadyPage(b);
    const auto asked = b.dialogs.asked();
    ASSERT_GE(asked.size(), 3u);
    EXPECT_EQ(asked[1].caption, "手工测量");
    EXPECT_EQ(asked[1].text, "请输入斜距(m)");
    EXPECT_EQ(asked[2].text, "请输入方向值(d.ms)");
    EXPECT_EQ(b.instrument.CurrentDriver->MeasureMode, 0);  // typed input stays typed input
}

TEST(RunEndToEnd, TheOfflineDriverCannotMeasure)
{
    for (int mode : {1, 2}) {
        RunBench b;
        b.Offline();
        b.instrument.CurrentDriver->MeasureMode = static_cast<std::uint8_t>(mode);
        b.Plan(TwoSets(ThreeTargets111));
        b.dialogs.acknowledge("仪器未连接，不能开始测量!");
        b.run->btnSVYClick();
        EXPECT_FALSE(b.run->RunExists()) << mode;
    }
    RunBench none;
    none.Plan(TwoSets(ThreeTargets111));
    none.dialogs.acknowledge("仪器未连接，不能开始测量!");
    none.run->btnSVYClick();
    EXPECT_FALSE(none.run->RunExists());
}
