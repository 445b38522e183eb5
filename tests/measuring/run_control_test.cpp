// Steering a run from the measuring page: pause, continue, "目标重测", "测回重测",
// "测回取消" and "结束", the starts that are refused, the pause for missing learned
// directions, and the waits after targets and sets.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "measuring/meas_worker.h"
#include "tests/measuring/limit_box_table.h"
#include "tests/measuring/run_fixture.h"

using namespace runtest;
using rondavo::TTaskSet;

namespace {

const TTaskSet Set111 = {"3,3,3", "P1,111,1.5,1", "P2,111,1.6,2", "P3,111,1.5,1"};

std::size_t CountOf(const std::vector<std::string>& list, const std::string& item)
{
    return static_cast<std::size_t>(std::count(list.begin(), list.end(), item));
}

// The run's clock with a hand on the measuring thread's sleeps: sleep number `at` stops
// until the test lets it go and then, when told to, fails like a step that lets an error
// escape.
class HandOnSleepClock : public ManualClock {
public:
    explicit HandOnSleepClock(int at) : ManualClock(RunDay), at_(at) {}

    void sleepMs(int ms) override
    {
        ManualClock::sleepMs(ms);
        std::unique_lock<std::mutex> lock(mutex_);
        if (++sleeps_ != at_) return;
        reached_ = true;
        changed_.notify_all();
        // Bounded: a test that failed before letting go still ends.
        changed_.wait_for(lock, std::chrono::seconds(30), [&] { return let_; });
        if (fail_) throw std::runtime_error("a step failed");
    }

    bool Reached()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return reached_;
    }

    void Let(bool fail)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            let_ = true;
            fail_ = fail;
        }
        changed_.notify_all();
    }

private:
    const int at_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int sleeps_ = 0;
    bool reached_ = false;
    bool let_ = false;
    bool fail_ = false;
};

// The system's clock, counting the sleeps made on it. The first sleep waits until the test
// lets it go, so that whatever the test does first happens while the sleeper is surely
// still in it.
class CountingSystemClock : public SystemClock {
public:
    void sleepMs(int ms) override
    {
        if (++sleeps == 1) {
            std::unique_lock<std::mutex> lock(mutex_);
            // Bounded: a test that failed before letting go still ends.
            changed_.wait_for(lock, std::chrono::seconds(30), [&] { return let_; });
        }
        SystemClock::sleepMs(ms);
    }

    void Let()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            let_ = true;
        }
        changed_.notify_all();
    }

    std::atomic<int> sleeps{0};

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool let_ = false;
};

// The typed readings of one set of Set111.
void TypeSet(RunBench& b)
{
    const sim::Scene scene = ThreeTargets(sim::Family::Tps1000, "TCA2003");
    for (int i : {0, 1, 2}) b.Typed(scene.targets[i], true);
    for (int i : {2, 1, 0}) b.Typed(scene.targets[i], false);
}

// `sets` sets of typed input planned, no wait after a target and `afterSet` seconds after
// each set: the run's own waits are the only sleeps it makes. The readings of the first set
// are typed.
void TypedSetWithWait(RunBench& b, const std::string& afterSet, std::size_t sets = 1)
{
    b.Offline();
    b.Plan(TarrList(sets, Set111));
    b.ui.texts["Edit1"] = "0";
    b.ui.texts["Edit4"] = afterSet;
    TypeSet(b);
}

std::vector<std::uint8_t> SetStatuses(const rondavo::TRondavoState& s)
{
    std::vector<std::uint8_t> out;
    for (const auto& set : s.SetRecords) out.push_back(set.status);
    return out;
}

// The status field of every set line of a station file ("=k" is followed by the set line).
std::vector<std::string> SetLineStatuses(const std::string& path)
{
    const std::vector<std::string> lines = FileLines(path);
    std::vector<std::string> out;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (!lines[i].empty() && lines[i][0] == '=') out.push_back(SplitToList(lines[i + 1], ',')[0]);
    return out;
}

// The sets' statuses in memory and in the station file.
void ExpectSetStatuses(const RunBench& b, const std::vector<std::uint8_t>& statuses)
{
    EXPECT_EQ(SetStatuses(b.state), statuses);
    std::vector<std::string> inFile;
    for (const std::uint8_t status : statuses) inFile.push_back(IntText(status));
    EXPECT_EQ(SetLineStatuses(b.Path("SURVEY/STN_A")), inFile);
}

}  // namespace

TEST(RunControl, PauseHoldsTheRunAndContinueGoesOn)
{
    RunBench b;
    b.Automatic({Set111});
    b.PauseWhen([&] { return b.ui.caption == "1/1:正:P2"; });
    b.run->btnSVYClick();
    ASSERT_TRUE(b.Parked());
    EXPECT_EQ(b.ui.texts["btnSVY"], "继续");
    EXPECT_EQ(b.ui.texts["btnSVYStatus"], "测量暂停");
    EXPECT_TRUE(b.ui.visible["Panel5"]);
    // Nothing reaches the instrument or the window while held.
    const std::size_t requests = b.station->requests().size();
    const std::size_t statuses = b.ui.statuses.size();
    b.ui.ServeAwhile(100);
    EXPECT_EQ(b.station->requests().size(), requests);
    EXPECT_EQ(b.ui.statuses.size(), statuses);
    b.run->sgrd_crntsetclick();
    EXPECT_EQ(b.ui.texts["btnSVYStatus"], "测量暂停中");

    b.dialogs.acknowledge("完成任务!");
    b.run->btnSVYClick();
    EXPECT_EQ(b.ui.texts["btnSVY"], "暂停");
    EXPECT_FALSE(b.ui.visible["Panel5"]);
    ASSERT_TRUE(b.Finished());
    EXPECT_EQ(SetStatuses(b.state), (std::vector<std::uint8_t>{0}));
    EXPECT_EQ(CountOf(b.ui.captions, "1/1:正:P2"), 1u);
}

TEST(RunControl, TargetAgainMeasuresTheSameTarget)
{
    RunBench b;
    b.Automatic({Set111, Set111});
    b.PauseWhen([&] { return b.ui.caption == "1/2:正:P3"; });
    b.run->btnSVYClick();
    ASSERT_TRUE(b.Parked());
    b.dialogs.acknowledge("完成任务!");
    b.run->btnTargetAgainClick();
    ASSERT_TRUE(b.Finished());

    // P3 twice in a row, then face right as usual; the index did not advance past it.
    const std::vector<std::string>& c = b.ui.captions;
    const auto at = std::find(c.begin(), c.end(), "1/2:正:P3");
    ASSERT_NE(at, c.end());
    ASSERT_LT(at + 2, c.end());
    EXPECT_EQ(*(at + 1), "1/2:正:P3");
    EXPECT_EQ(*(at + 2), "1/2:倒:P3");
    EXPECT_EQ(SetStatuses(b.state), (std::vector<std::uint8_t>{0, 0}));
    ExpectFile(b.RunFolder() + "/STN_A.B1", "tps1200_open_B1.txt");
}

TEST(RunControl, SetAgainDuringFaceRightKeepsTheAbandonedAttempt)
{
    RunBench b;
    b.Automatic({Set111, Set111});
    b.PauseWhen([&] { return b.ui.caption == "1/2:倒:P2"; });
    b.run->btnSVYClick();
    ASSERT_TRUE(b.Parked());
    b.dialogs.acknowledge("完成任务!");
    b.run->btnSetAgainClick();
    ASSERT_TRUE(b.Finished());

    // A new record for the set measured again; the abandoned one keeps its readings, out of
    // the checks and the station values.
    ASSERT_EQ(SetStatuses(b.state), (std::vector<std::uint8_t>{255, 0, 0}));
    const auto& abandoned = b.state.SetRecords[0];
    EXPECT_NE(abandoned.targets[0].readings[0], 0.0);  // P1 face left
    EXPECT_NE(abandoned.targets[2].readings[3], 0.0);  // P3 face right
    EXPECT_EQ(abandoned.targets[0].readings[3], 0.0);  // P1 face right never measured
    EXPECT_EQ(SetLineStatuses(b.Path("SURVEY/STN_A")), (std::vector<std::string>{"255", "0", "0"}));
    // Every set that reached its end has a backup, the abandoned one too.
    EXPECT_EQ(SetLineStatuses(b.RunFolder() + "/STN_A.B1"), (std::vector<std::string>{"255"}));
    ExpectFile(b.RunFolder() + "/STN_A.B2", "tps1200_open_B1.txt");
    EXPECT_TRUE(std::filesystem::exists(b.RunFolder() + "/STN_A.B3"));
    // The station values come from the two complete sets only.
    const std::vector<std::string> lines = FileLines(b.Path("SURVEY/STN_A"));
    EXPECT_EQ(lines.back(), "P3,240.244800,2,88.004100,2,310.1813,2,309.9945,9.2711,2");
}

TEST(RunControl, SetCancelDiscardsTheSetAndGoesOn)
{
    RunBench b;
    b.Automatic({Set111, Set111});
    b.PauseWhen([&] { return b.ui.caption == "1/2:正:P2"; });
    b.run->btnSVYClick();
    ASSERT_TRUE(b.Parked());
    b.dialogs.acknowledge("完成任务!");
    b.run->BtnSetCancelClick();
    ASSERT_TRUE(b.Finished());

    EXPECT_EQ(SetStatuses(b.state), (std::vector<std::uint8_t>{255, 0}));
    EXPECT_EQ(b.state.SetRecords[0].targets[1].readings[0], 0.0);  // P2 never measured
    EXPECT_EQ(SetLineStatuses(b.Path("SURVEY/STN_A")), (std::vector<std::string>{"255", "0"}));
    // Cancelled in face left: no backup of it; the next set is backed up as set 2.
    EXPECT_EQ(FileLines(b.RunFolder() + "/STN_A.B1")[2], "=2");
    EXPECT_FALSE(std::filesystem::exists(b.RunFolder() + "/STN_A.B2"));
}

TEST(RunControl, CancelOfTheLastSetSavesAndFinishes)
{
    RunBench b;
    b.Automatic({Set111});
    b.PauseWhen([&] { return b.ui.caption == "1/1:倒:P3"; });
    b.run->btnSVYClick();
    ASSERT_TRUE(b.Parked());
    b.dialogs.acknowledge("完成任务!");
    b.run->BtnSetCancelClick();
    ASSERT_TRUE(b.Finished());
    EXPECT_EQ(SetLineStatuses(b.Path("SURVEY/STN_A")), (std::vector<std::string>{"255"}));
    EXPECT_EQ(b.Count("限差检查"), 0u);
    EXPECT_EQ(b.Count("保存数据"), 1u);
}

// "测回取消" pressed while the run is held just before a target starts is not lost.
TEST(RunControl, CancelHeldBeforeATargetIsActedOn)
{
    RunBench b;
    b.Automatic({Set111, Set111});
    // Held right after the status of the second target of face left.
    b.PauseWhen([&] { return b.Count("正镜测量") == 2; });
    b.run->btnSVYClick();
    ASSERT_TRUE(b.Parked());
    b.dialogs.acknowledge("完成任务!");
    b.run->BtnSetCancelClick();
    ASSERT_TRUE(b.Finished());
    EXPECT_EQ(SetStatuses(b.state), (std::vector<std::uint8_t>{255, 0}));
    const auto& p2 = b.state.SetRecords[0].targets[1];
    EXPECT_EQ(p2.readings[0], 0.0);
    EXPECT_EQ(p2.readings[2], 0.0);
}

TEST(RunControl, StopWhilePausedSavesOnceAndAsksTheInstrumentNothingMore)
{
    RunBench b;
    b.Automatic({Set111, Set111});
    b.PauseWhen([&] { return b.ui.caption == "2/2:正:P2"; });
    b.run->btnSVYClick();
    ASSERT_TRUE(b.Parked());
    const std::size_t requests = b.station->requests().size();

    b.dialogs.acknowledge(rondavo::UnfinishedSetNotice(2));
    b.dialogs.acknowledge("完成任务!");
    b.run->btnStopSVYClick();
    EXPECT_FALSE(b.run->RunExists());
    EXPECT_EQ(b.state.Run.MeasWorker, nullptr);
    EXPECT_EQ(b.station->requests().size(), requests);
    EXPECT_EQ(b.ui.texts["btnSVY"], "开始");
    EXPECT_EQ(b.ui.texts["btnSVYStatus"], "测量就绪");
    EXPECT_FALSE(b.ui.visible["Panel5"]);
    EXPECT_EQ(b.state.DataSaved, 1);
    // The station file once, with the complete set and the one begun (discarded); the task
    // file at the start and at the stop.
    EXPECT_FALSE(std::filesystem::exists(b.Path("SURVEY/STN_A.1")));
    EXPECT_EQ(SetLineStatuses(b.Path("SURVEY/STN_A")), (std::vector<std::string>{"0", "255"}));
    EXPECT_TRUE(std::filesystem::exists(b.RunFolder() + "/STN_A.tk1"));
    EXPECT_FALSE(std::filesystem::exists(b.RunFolder() + "/STN_A.tk2"));
    EXPECT_EQ(b.Count("保存数据"), 0u);
    // Afterwards the status button does nothing.
    b.run->sgrd_crntsetclick();
    EXPECT_EQ(b.ui.texts["btnSVYStatus"], "测量就绪");
    b.ui.ServeAwhile(50);
    EXPECT_EQ(b.station->requests().size(), requests);
}

TEST(RunControl, StartsThatAreRefused)
{
    {  // no set planned
        RunBench b;
        b.Automatic({});
        b.run->btnSVYClick();
        EXPECT_FALSE(b.run->RunExists());
    }
    {  // a later start set not confirmed
        RunBench b;
        b.Automatic({Set111, Set111});
        b.ui.tags["LblCrntSetNum"] = 2;
        b.dialogs.answer(DlgNo, "", "从第2测回开始吗?\r\n如果不是请在测回任务中调整到第1测回");
        b.run->btnSVYClick();
        EXPECT_FALSE(b.run->RunExists());
    }
    {  // target recognition off in the automatic mode
        RunBench b;
        b.Automatic({Set111});
        b.station->Update([](sim::Scene& s) { s.atrOn = false; });
        b.dialogs.acknowledge("自动照准开关没有打开，请先打开!");
        b.run->btnSVYClick();
        EXPECT_FALSE(b.run->RunExists());
    }
    {  // a limit that is not a whole number
        RunBench b;
        b.Automatic({Set111});
        b.ui.limits.Edit27 = "5.5";
        b.dialogs.acknowledge();
        b.run->btnSVYClick();
        EXPECT_FALSE(b.run->RunExists());
        EXPECT_EQ(b.ui.texts["btnSVY"], "开始");
        EXPECT_FALSE(std::filesystem::exists(b.Path("SVYBAK")));
    }
}

// A tolerance or count box holding "-1" (once wrapped to 255, so nothing failed) refuses
// the start with the box's meaning before anything is asked: not whether to begin at the
// later set, not the instrument's target recognition; no folder is made.
TEST(RunControl, ANegativeLimitRefusesTheStartBeforeAnyRequest)
{
    RunBench b;
    b.Automatic({Set111, Set111});
    b.ui.tags["LblCrntSetNum"] = 2;
    const std::size_t requests = b.station->requests().size();
    for (const rondavo::TLimitBox& box : limit_box_table::PinnedLimitBoxes) {
        SCOPED_TRACE(box.meaning);
        const rondavo::TLimitEdits designed = b.ui.limits;
        b.ui.limits.*box.edit = "-1";
        b.dialogs.acknowledge(std::string(box.meaning) + "必须是0到255的整数!");
        b.run->btnSVYClick();
        EXPECT_FALSE(b.run->RunExists());
        EXPECT_EQ(b.ui.texts["btnSVY"], "开始");
        EXPECT_EQ(b.state.MeasLimits, TMeasLimits{});
        b.ui.limits = designed;
    }
    EXPECT_EQ(b.station->requests().size(), requests);
    EXPECT_FALSE(std::filesystem::exists(b.Path("SVYBAK")));
}

TEST(RunControl, StartFromALaterSet)
{
    RunBench b;
    b.Automatic({Set111, Set111});
    b.ui.tags["LblCrntSetNum"] = 2;
    b.dialogs.answer(DlgYes, "", "从第2测回开始吗?\r\n如果不是请在测回任务中调整到第1测回");
    b.dialogs.acknowledge("完成任务!");
    b.run->btnSVYClick();
    ASSERT_TRUE(b.Finished());
    ASSERT_EQ(b.state.SetRecords.size(), 1u);
    EXPECT_EQ(FileLines(b.RunFolder() + "/STN_A.B1")[2], "=2");
    EXPECT_EQ(b.ui.captions.front(), "2/2:正:P1");
}

// The page reads "开始" again a moment before the thread returns; a start then is not a
// second thread beside the first. The next start joins the old thread and makes a new
// run folder and a new station file.
TEST(RunControl, StartAtTheEndOfARunAndASecondRun)
{
    RunBench b;
    b.Automatic({Set111});
    bool pressedDuringFinish = false;
    b.hooked.onNotice = [&](const std::string& text) {
        if (text != "完成任务!" || pressedDuringFinish) return;
        pressedDuringFinish = true;
        b.run->btnSVYClick();  // the thread is still inside its last step
    };
    b.dialogs.acknowledge("完成任务!");
    b.run->btnSVYClick();
    ASSERT_TRUE(b.Finished());
    EXPECT_TRUE(pressedDuringFinish);
    EXPECT_EQ(b.state.SetRecords.size(), 1u);

    b.dialogs.acknowledge("完成任务!");
    b.run->btnSVYClick();
    ASSERT_TRUE(b.Finished());
    EXPECT_EQ(b.state.SetRecords.size(), 2u);  // the current station grows
    EXPECT_TRUE(std::filesystem::exists(b.RunFolder("2_STN_A") + "/STN_A.B1"));
    EXPECT_TRUE(std::filesystem::exists(b.Path("SURVEY/STN_A.1")));
    const std::vector<std::string> history = FileLines(b.Path(std::string("SVYBAK/") + DayFolder + "/BAKHIST.TXT"));
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[1].substr(0, 8), "2_STN_A,");
}

// Automatic mode with a target not learned yet: the run pauses on the learning page and
// goes on once the directions are there.
TEST(RunControl, MissingLearnedDirectionsPauseTheRun)
{
    RunBench b;
    b.Automatic({Set111});
    const std::vector<std::string> p2 = b.ui.grids["SGRD_learnpnt"].rows[2];
    b.ui.Cell("SGRD_learnpnt", 1, 2) = "";
    b.dialogs.acknowledge("还有点不能找到目标，请\"点学习\"");
    b.run->btnSVYClick();
    ASSERT_TRUE(b.Parked());
    EXPECT_EQ(b.ui.texts["btnSVY"], "继续");
    EXPECT_EQ(b.ui.shownPage, "PageControl2/tabsheet_learnpnt");
    const std::vector<std::string> requests = b.station->requests();
    EXPECT_TRUE(std::none_of(requests.begin(), requests.end(),
                             [](const std::string& r) { return r.rfind("%R1Q,9027", 0) == 0; }));  // no turning

    b.ui.grids["SGRD_learnpnt"].rows[2] = p2;  // learned meanwhile
    b.dialogs.acknowledge("完成任务!");
    b.run->btnSVYClick();
    ASSERT_TRUE(b.Finished());
    EXPECT_EQ(SetStatuses(b.state), (std::vector<std::uint8_t>{0}));
}

// Where the set-level checks run: the closure after each face, the 2C after the set, the
// station's limit check after the last set and, when it appended sets, the confirmation
// that pauses the run; appended sets are then observed and checked in turn.
TEST(RunControl, TheSetChecksRunAtTheirPoints)
{
    RunBench b;
    b.Automatic({Set111});
    b.ui.limits.Edit5 = "2";       // the set is closed
    b.ui.limits.CheckBox2 = true;  // the within-set 2C check is on
    std::vector<std::string> calls;
    int closures = 0;
    rondavo::TRunSteps& steps = b.run->Steps();
    steps.CheckClosure = [&](rondavo::TMeasRun& r) {
        calls.push_back(r.Control().FaceLeft ? "closure L" : "closure R");
        r.Control().ClosureAccepted = closures++ == 0 ? 0 : 1;  // the first attempt fails
    };
    steps.Check2C = [&](rondavo::TMeasRun&) { calls.push_back("2C"); };
    steps.RunLimitCheck = [&](rondavo::TMeasRun& r) {
        calls.push_back("limits");
        EXPECT_EQ(r.Ui().Tag("Button15"), 3);
        if (r.State().TaskList.size() == 1) r.State().TaskList.push_back({"2,0,0", "P1,100,1.5,1", "P3,100,1.5,1"});
    };
    steps.ConfirmSupplementarySets = [&](rondavo::TMeasRun& r) {
        calls.push_back("confirm");
        r.PauseRun();
    };
    b.run->btnSVYClick();
    ASSERT_TRUE(b.Parked());
    EXPECT_EQ(calls, (std::vector<std::string>{"closure L", "closure L", "closure R", "2C", "limits", "confirm"}));
    EXPECT_EQ(b.ui.texts["btnSVY"], "继续");

    calls.clear();
    b.dialogs.acknowledge("完成任务!");
    b.run->btnSVYClick();
    ASSERT_TRUE(b.Finished());
    EXPECT_EQ(calls, (std::vector<std::string>{"2C", "limits"}));  // two directions: not closed
    EXPECT_EQ(SetStatuses(b.state), (std::vector<std::uint8_t>{255, 0, 0}));
    ASSERT_EQ(b.state.SetRecords[2].targets.size(), 2u);
    EXPECT_EQ(b.state.SetRecords[2].targets[1].id, 3);
}

// The waits after each target (Edit1) and after each set (Edit4), in seconds; typed input,
// so the run's own waits are the only time spent.
TEST(RunControl, WaitsAfterTargetsAndSets)
{
    struct Case {
        std::string edit1, edit4;
        double sleptMs;
    } cases[] = {{"", "", 0}, {"0.5", "", 6 * 500.0}, {"0", "2", 2000.0}, {"-0.5", "-1", 0}};
    const sim::Scene scene = ThreeTargets(sim::Family::Tps1000, "TCA2003");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit1 + "/" + c.edit4);
        RunBench b;
        b.Offline();
        b.Plan({Set111});
        b.ui.texts["Edit1"] = c.edit1;
        b.ui.texts["Edit4"] = c.edit4;
        for (int i : {0, 1, 2}) b.Typed(scene.targets[i], true);
        for (int i : {2, 1, 0}) b.Typed(scene.targets[i], false);
        b.dialogs.acknowledge("完成任务!");
        b.run->btnSVYClick();
        ASSERT_TRUE(b.Finished());
        EXPECT_EQ(b.manual.sleptMs(), c.sleptMs);
    }
}

// The run's own repeat of a set, after a within-set 2C or a half-set closure failure, is no
// request of the user's: the wait after the attempt given up is waited whole, as after any
// set (only "测回重测" or "测回取消" pressed by the user ends it early). Typed input: the
// two attempts' waits of 2 s are the only sleeps.
TEST(RunControl, TheRunsOwnRepeatOfASetWaitsTheWholeWaitAfterIt)
{
    const sim::Scene scene = ThreeTargets(sim::Family::Tps1000, "TCA2003");
    const sim::Target& p1 = scene.targets[0];
    // The closing direction: one direction and the zenith angle.
    const auto typeClosing = [&](RunBench& b, bool left) {
        b.dialogs.acknowledge(std::string(left ? "正镜" : "倒镜") + " 测量 方向值  \r照准 P1 点后按 OK !");
        b.dialogs.input(Dms(left ? p1.hz : Normalize2Pi(p1.hz + Pi), 4));
        b.dialogs.input(Dms(left ? p1.v : TwoPi - p1.v, 4));
    };
    for (const bool closure : {false, true}) {
        SCOPED_TRACE(closure ? "closure" : "2C");
        RunBench b;
        b.Offline();
        b.Plan({Set111});
        b.ui.texts["Edit1"] = "0";
        b.ui.texts["Edit4"] = "2";
        int failures = 0;
        rondavo::TRunSteps& steps = b.run->Steps();
        if (closure) {
            b.ui.limits.Edit5 = "2";  // three directions: the set is closed
            // Face right of the first attempt does not close.
            steps.CheckClosure = [&](rondavo::TMeasRun& r) {
                r.Control().ClosureAccepted = r.Control().FaceLeft == 0 && failures++ == 0 ? 0 : 1;
            };
        } else {
            b.ui.limits.CheckBox2 = true;
            // The first attempt's 2C fails, and "自动" measures the set again.
            steps.Check2C = [&](rondavo::TMeasRun& r) {
                if (failures++ == 0) r.Control().RunState = rondavo::RunSetAgain;
            };
        }
        for (int attempt = 0; attempt < 2; ++attempt) {
            for (int i : {0, 1, 2}) b.Typed(scene.targets[i], true);
            if (closure) typeClosing(b, true);
            if (closure) typeClosing(b, false);
            for (int i : {2, 1, 0}) b.Typed(scene.targets[i], false);
        }
        b.dialogs.acknowledge("完成任务!");
        b.run->btnSVYClick();
        ASSERT_TRUE(b.Finished());
        EXPECT_EQ(SetStatuses(b.state), (std::vector<std::uint8_t>{255, 0}));
        EXPECT_EQ(b.manual.sleptMs(), 2 * 2000.0);
        EXPECT_EQ(b.dialogs.remaining(), 0u);
    }
}

// A pause in the wait after a set holds the run at once; going on, the run waits what was
// left of it, neither the whole wait again nor none of it. The pause lasts 5 s on the run's
// clock: counted as slept, it would leave 4 s of the wait instead of 9.
TEST(RunControl, APauseInTheWaitHoldsAtOnceAndTheRunThenWaitsWhatWasLeft)
{
    HandOnSleepClock clock(60);  // 3 s into the 12 s wait (sleeps of 50 ms)
    RunBench b(clock);
    TypedSetWithWait(b, "12");
    b.dialogs.acknowledge("完成任务!");
    b.run->btnSVYClick();
    ASSERT_TRUE(b.ui.ServeFor([&] { return clock.Reached(); }));
    b.run->btnSVYClick();  // 暂停
    clock.Let(false);
    ASSERT_TRUE(b.Parked());
    EXPECT_EQ(clock.sleptMs(), 3000.0);
    EXPECT_EQ(b.Count("限差检查"), 0u);
    clock.advanceMs(5000);

    b.run->btnSVYClick();  // 继续
    ASSERT_TRUE(b.Finished());
    EXPECT_EQ(clock.sleptMs(), 12000.0);
    EXPECT_EQ(SetStatuses(b.state), (std::vector<std::uint8_t>{0}));
}

// "测回取消" and "测回重测" in a pause 3 s into the wait after set 1 of two: the set just
// measured is discarded either way (255 in memory and in the station file, its backup
// kept). The cancel goes on with set 2 and says so, as nothing else would show it; the set
// measured again comes before set 2. Either acts at once: the 9 s left of the wait are not
// slept, only the whole waits of the sets after it.
TEST(RunControl, SetRequestsInAPauseDuringTheWaitAfterASet)
{
    const struct {
        const char* what;
        void (rondavo::TMeasRun::*press)();
        std::vector<std::uint8_t> statuses;
        std::vector<std::string> backedUp;  // the set number of each backup
        bool told;
        double sleptMs;
    } cases[] = {
        {"测回取消", &rondavo::TMeasRun::BtnSetCancelClick, {255, 0}, {"=1", "=2"}, true, 3000.0 + 12000.0},
        {"测回重测", &rondavo::TMeasRun::btnSetAgainClick, {255, 0, 0}, {"=1", "=1", "=2"}, false, 3000.0 + 24000.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HandOnSleepClock clock(60);  // 3 s into the 12 s wait after set 1
        RunBench b(clock);
        TypedSetWithWait(b, "12", 2);
        if (c.told) b.dialogs.acknowledge(rondavo::FinishedSetCancelledNotice(1));
        for (std::size_t i = 1; i < c.statuses.size(); ++i) TypeSet(b);
        b.dialogs.acknowledge("完成任务!");
        b.run->btnSVYClick();
        ASSERT_TRUE(b.ui.ServeFor([&] { return clock.Reached(); }));
        b.run->btnSVYClick();  // 暂停
        clock.Let(false);
        ASSERT_TRUE(b.Parked());
        EXPECT_EQ(b.Count("测回备份"), 1u);

        (b.run.get()->*c.press)();
        ASSERT_TRUE(b.Finished());
        ExpectSetStatuses(b, c.statuses);
        for (std::size_t i = 0; i < c.backedUp.size(); ++i)
            EXPECT_EQ(FileLines(b.RunFolder() + "/STN_A.B" + IntText(static_cast<long long>(i) + 1))[2], c.backedUp[i]);
        EXPECT_FALSE(std::filesystem::exists(b.RunFolder() + "/STN_A.B" + IntText(static_cast<long long>(c.backedUp.size()) + 1)));
        EXPECT_EQ(b.dialogs.remaining(), 0u);
        EXPECT_EQ(clock.sleptMs(), c.sleptMs);
    }
}

// "测回取消" and "测回重测" in a pause held at the set's backup, after its end: the set
// just measured is discarded, in memory, in the station file and in its backup, as in the
// wait after it.
TEST(RunControl, SetRequestsInAPauseAtTheSetsBackup)
{
    const struct {
        const char* what;
        void (rondavo::TMeasRun::*press)();
        std::vector<std::uint8_t> statuses;
    } cases[] = {
        {"测回取消", &rondavo::TMeasRun::BtnSetCancelClick, {255, 0}},
        {"测回重测", &rondavo::TMeasRun::btnSetAgainClick, {255, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RunBench b;
        TypedSetWithWait(b, "0", 2);
        for (std::size_t i = 1; i < c.statuses.size(); ++i) TypeSet(b);
        b.dialogs.acknowledge("完成任务!");
        b.PauseWhen([&] { return !b.ui.statuses.empty() && b.ui.statuses.back() == "测回备份"; });
        b.run->btnSVYClick();
        ASSERT_TRUE(b.Parked());
        ASSERT_EQ(b.Count("测回备份"), 1u);

        (b.run.get()->*c.press)();
        ASSERT_TRUE(b.Finished());
        ExpectSetStatuses(b, c.statuses);
        EXPECT_EQ(SetLineStatuses(b.RunFolder() + "/STN_A.B1"), (std::vector<std::string>{"255"}));
        EXPECT_EQ(b.dialogs.remaining(), 0u);
    }
}

// "测回取消" in a pause during the wait after the last set: that set is discarded with the
// notice, and the limit check that follows the last set is not run; the run saves and ends
// at once, without the rest of the wait.
TEST(RunControl, CancelInTheWaitAfterTheLastSetSkipsTheLimitCheck)
{
    HandOnSleepClock clock(60);  // 3 s into the 12 s wait after the only set
    RunBench b(clock);
    TypedSetWithWait(b, "12");
    int checks = 0;
    b.run->Steps().RunLimitCheck = [&](rondavo::TMeasRun&) { ++checks; };
    b.dialogs.acknowledge(rondavo::FinishedSetCancelledNotice(1)).acknowledge("完成任务!");
    b.run->btnSVYClick();
    ASSERT_TRUE(b.ui.ServeFor([&] { return clock.Reached(); }));
    b.run->btnSVYClick();  // 暂停
    clock.Let(false);
    ASSERT_TRUE(b.Parked());

    b.run->BtnSetCancelClick();
    ASSERT_TRUE(b.Finished());
    EXPECT_EQ(checks, 0);
    EXPECT_EQ(b.Count("限差检查"), 0u);
    EXPECT_EQ(SetStatuses(b.state), (std::vector<std::uint8_t>{255}));
    EXPECT_EQ(SetLineStatuses(b.Path("SURVEY/STN_A")), (std::vector<std::string>{"255"}));
    EXPECT_EQ(clock.sleptMs(), 3000.0);
    EXPECT_EQ(b.dialogs.remaining(), 0u);
}

// The wait after a target (12 s after P1's face left), paused 3 s into it: "目标重测" measures
// P1 again, "测回重测" the set, "测回取消" drops it; each at once, without the 9 s left.
TEST(RunControl, RequestsInAPauseDuringTheWaitAfterATargetActAtOnce)
{
    const sim::Scene scene = ThreeTargets(sim::Family::Tps1000, "TCA2003");
    const auto typeP1Again = [&](RunBench& b) {
        b.Typed(scene.targets[0], true);
        for (int i : {1, 2}) b.Typed(scene.targets[i], true);
        for (int i : {2, 1, 0}) b.Typed(scene.targets[i], false);
    };
    const struct {
        const char* what;
        void (rondavo::TMeasRun::*press)();
        std::function<void(RunBench&)> typedAfter;
        std::vector<std::uint8_t> statuses;
        int targetsAfter;  // targets measured after the press, each with its whole wait
    } cases[] = {
        {"目标重测", &rondavo::TMeasRun::btnTargetAgainClick, typeP1Again, {0}, 6},
        {"测回重测", &rondavo::TMeasRun::btnSetAgainClick, TypeSet, {255, 0}, 6},
        {"测回取消", &rondavo::TMeasRun::BtnSetCancelClick, [](RunBench&) {}, {255}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HandOnSleepClock clock(60);
        RunBench b(clock);
        b.Offline();
        b.Plan({Set111});
        b.ui.texts["Edit1"] = "12";
        b.ui.texts["Edit4"] = "0";
        b.Typed(scene.targets[0], true);
        c.typedAfter(b);
        b.dialogs.acknowledge("完成任务!");
        b.run->btnSVYClick();
        ASSERT_TRUE(b.ui.ServeFor([&] { return clock.Reached(); }));
        b.run->btnSVYClick();  // 暂停
        clock.Let(false);
        ASSERT_TRUE(b.Parked());
        EXPECT_EQ(b.ui.captions, (std::vector<std::string>{"1/1:正:P1"}));

        (b.run.get()->*c.press)();
        ASSERT_TRUE(b.Finished());
        EXPECT_EQ(SetStatuses(b.state), c.statuses);
        EXPECT_EQ(clock.sleptMs(), 3000.0 + c.targetsAfter * 12000.0);
        EXPECT_EQ(b.dialogs.remaining(), 0u);
    }
}

// "测回取消" in the pause that asks to confirm the sets the limit check appended: the last
// planned set, just measured and checked, is discarded with the notice; the appended set
// is measured, and the check runs again without the discarded one.
TEST(RunControl, CancelInThePauseForAppendedSetsDiscardsTheSetJustMeasured)
{
    RunBench b;
    b.Automatic({Set111});
    int checks = 0;
    rondavo::TRunSteps& steps = b.run->Steps();
    steps.RunLimitCheck = [&](rondavo::TMeasRun& r) {
        ++checks;
        if (r.State().TaskList.size() == 1) r.State().TaskList.push_back({"2,0,0", "P1,100,1.5,1", "P3,100,1.5,1"});
    };
    steps.ConfirmSupplementarySets = [](rondavo::TMeasRun& r) { r.PauseRun(); };
    b.run->btnSVYClick();
    ASSERT_TRUE(b.Parked());
    ASSERT_EQ(checks, 1);

    b.dialogs.acknowledge(rondavo::FinishedSetCancelledNotice(1)).acknowledge("完成任务!");
    b.run->BtnSetCancelClick();
    ASSERT_TRUE(b.Finished());
    EXPECT_EQ(SetStatuses(b.state), (std::vector<std::uint8_t>{255, 0}));
    EXPECT_EQ(SetLineStatuses(b.Path("SURVEY/STN_A")), (std::vector<std::string>{"255", "0"}));
    EXPECT_EQ(b.state.SetRecords[1].targets.size(), 2u);
    EXPECT_EQ(checks, 2);
}

// On the system's clock the wait after set 1 really lasts 12 s. "结束", and connecting an
// instrument, in a pause made during it return at once: the thread sees the pause within
// one short sleep (50 ms). The bound of 3 s leaves a loaded 2-core machine room and is far
// below the 12 s the wait would hold them. The pause is pressed while the clock holds the
// wait's first sleep, so it surely comes during the wait.
TEST(RunControl, StopAndConnectingInAPauseDuringARealTimeWaitReturnAtOnce)
{
    for (const bool connect : {false, true}) {
        SCOPED_TRACE(connect ? "connecting" : "结束");
        CountingSystemClock clock;
        RunBench b(clock);
        TypedSetWithWait(b, "12");
        b.dialogs.acknowledge("完成任务!");
        b.run->btnSVYClick();
        ASSERT_TRUE(b.ui.ServeFor([&] { return clock.sleeps > 0; }));
        ASSERT_EQ(b.Count("测回备份"), 1u);  // the sleeps are the wait after the set

        b.run->btnSVYClick();  // 暂停
        const auto pressed = std::chrono::steady_clock::now();
        clock.Let();
        if (connect) {
            // What "连接仪器" and the settings window do while a run is paused.
            ASSERT_TRUE(b.run->LetDriverChange());
            b.Connect(ThreeTargets(sim::Family::Tps1000, "TCA2003"), 0);
        } else {
            b.run->btnStopSVYClick();
        }
        const double tookMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - pressed).count();
        EXPECT_LT(tookMs, 3000.0);
        if (connect) b.run->btnStopSVYClick();
        EXPECT_FALSE(b.run->RunExists());
        EXPECT_EQ(b.Count("限差检查"), 0u);
        EXPECT_EQ(SetLineStatuses(b.Path("SURVEY/STN_A")), (std::vector<std::string>{"0"}));
    }
}

namespace {

// One typed set with a 12 s wait after it, paused at the clock's first sleep in that wait:
// the run's worker, or null when the run did not get there.
const rondavo::TmeasWorker* PausedInTheWaitAfterTheSet(RunBench& b, HandOnSleepClock& clock)
{
    TypedSetWithWait(b, "12");
    b.run->btnSVYClick();
    if (!b.ui.ServeFor([&] { return clock.Reached(); })) return nullptr;
    b.run->btnSVYClick();  // 暂停
    return b.state.Run.MeasWorker;
}

// The clock lets the paused thread go on; a step letting an error escape ends it.
void LetTheThreadEnd(HandOnSleepClock& clock, const rondavo::TmeasWorker& worker)
{
    clock.Let(true);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!worker.Ended() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(worker.Ended());
}

}  // namespace

// Nothing ends the thread during a pause but a step that lets an error escape; the clock
// stands in for one. The window's wait for the thread serves the thread's end, which
// frees the worker, before it looks at the thread again.
TEST(RunControl, AThreadThatEndsWhileTheWindowWaitsForItIsGone)
{
    for (const bool connect : {false, true}) {
        SCOPED_TRACE(connect ? "connecting" : "结束");
        HandOnSleepClock clock(1);
        RunBench b(clock);
        const rondavo::TmeasWorker* worker = PausedInTheWaitAfterTheSet(b, clock);
        ASSERT_NE(worker, nullptr);
        b.ui.onServeUntil = [&] {
            LetTheThreadEnd(clock, *worker);
            ASSERT_TRUE(b.ui.ServeFor([&] { return !b.run->RunExists(); }));
        };
        if (connect) {
            // No run is left to keep the driver.
            EXPECT_TRUE(b.run->LetDriverChange());
        } else {
            // What the thread measured is saved all the same.
            b.dialogs.acknowledge("完成任务!");
            b.run->btnStopSVYClick();
            EXPECT_EQ(b.ui.texts["btnSVY"], "开始");
            EXPECT_EQ(SetLineStatuses(b.Path("SURVEY/STN_A")), (std::vector<std::string>{"0"}));
        }
        EXPECT_FALSE(b.ui.onServeUntil);
        EXPECT_FALSE(b.run->RunExists());
        EXPECT_EQ(b.state.Run.MeasWorker, nullptr);
        EXPECT_EQ(b.dialogs.remaining(), 0u);
    }
}

// The thread ends while "连接仪器" waits for it, before its end was served: the wait joins it
// there, so no run is left holding the driver that connecting then replaces, and the end
// served later finds nothing to do.
TEST(RunControl, AThreadThatEndsWhileConnectingWaitsIsJoinedThere)
{
    HandOnSleepClock clock(1);
    RunBench b(clock);
    const rondavo::TmeasWorker* worker = PausedInTheWaitAfterTheSet(b, clock);
    ASSERT_NE(worker, nullptr);
    b.ui.onServeUntil = [&] { LetTheThreadEnd(clock, *worker); };  // its end queued, not served
    EXPECT_TRUE(b.run->LetDriverChange());
    EXPECT_FALSE(b.ui.onServeUntil);
    EXPECT_FALSE(b.run->RunExists());
    EXPECT_EQ(b.state.Run.MeasWorker, nullptr);

    b.Connect(ThreeTargets(sim::Family::Tps1000, "TCA2003"), 0);
    b.ui.ServeAwhile(50);
    EXPECT_FALSE(b.run->RunExists());
    EXPECT_EQ(b.dialogs.remaining(), 0u);
}
