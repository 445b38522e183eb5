// Faults of the instrument during a run, through the simulator's switches: a reply that
// never comes (the time-out questions), a garbled reply, a line that closes. No measured
// set may be lost from the files, and the thread must end. The clock skips the fixed
// waits while a missing reply still times out in (sped-up) real time.

#include <gtest/gtest.h>

#include "tests/measuring/run_fixture.h"

using namespace runtest;
using rondavo::TTaskSet;

namespace {

const TTaskSet Set111 = {"3,3,3", "P1,111,1.5,1", "P2,111,1.6,2", "P3,111,1.5,1"};

// The TPS1200's distance polls and its angle requests.
constexpr char DistancePoll[] = "%R1Q,2108:3000";
constexpr char AngleRequest[] = "%R1Q,2108:1000";

// Two closed sets on the TPS1200 in mode 2 (the clean run's files are tps1200_*).
void Plan(RunBench& b)
{
    b.Automatic({Set111, Set111});
    b.ui.limits.Edit5 = "2";
}

// The first `count` lines of a file against the first lines of an expected text.
void ExpectHead(const std::string& path, const std::string& expectedName, std::size_t count)
{
    std::vector<std::string> expected = FileLines(DataFile(expectedName));
    ASSERT_GE(expected.size(), count);
    expected.resize(count);
    std::vector<std::string> actual = FileLines(path);
    ASSERT_GE(actual.size(), count) << path;
    actual.resize(count);
    for (std::size_t i = 0; i < count; ++i) EXPECT_TRUE(LineMatches(expected[i], actual[i])) << i << ": " << actual[i];
}

// Header, point list and the whole first set (with its closing direction).
constexpr std::size_t StationHeadWithSet1 = 21;

const char LostNotice[] = "仪器没有应答，测量暂停!";

// The user ends the run from the pause the lost line caused, in the middle of set 2.
void StopFromThePause(RunBench& b)
{
    ASSERT_TRUE(b.Parked());
    EXPECT_EQ(b.ui.texts["btnSVY"], "继续");
    b.dialogs.acknowledge(rondavo::UnfinishedSetNotice(2));
    b.dialogs.acknowledge("完成任务!");
    b.run->btnStopSVYClick();
    EXPECT_FALSE(b.run->RunExists());
    EXPECT_EQ(b.state.Run.MeasWorker, nullptr);
}

}  // namespace

TEST(RunFaults, SilenceMidSetAsksAndEndsWithEveryCompletedSetSaved)
{
    RunBench b(true);
    Plan(b);
    // Set 1 takes six distance polls; from the second target of set 2 on, nothing answers.
    sim::Fault silence = sim::NoReplyTo(DistancePoll, -1);
    silence.skip = 7;
    b.station->AddFault(silence);
    // One No: the distance's own wait is not asked about again.
    b.dialogs.answer(DlgNo, "接收数据", "已经超过3秒,\r继续等待吗?");
    b.dialogs.acknowledge(LostNotice);
    b.run->btnSVYClick();
    StopFromThePause(b);

    ExpectFile(b.RunFolder() + "/STN_A.B1", "tps1200_B1.txt");
    EXPECT_FALSE(std::filesystem::exists(b.RunFolder() + "/STN_A.B2"));
    ExpectHead(b.Path("SURVEY/STN_A"), "tps1200_station.txt", StationHeadWithSet1);
    // Set 2 as far as it came: P1 in face left, nothing of P2.
    ASSERT_EQ(b.state.SetRecords.size(), 2u);
    const auto& set2 = b.state.SetRecords[1];
    EXPECT_NE(set2.targets[0].readings[0], 0.0);
    EXPECT_EQ(set2.targets[1].readings[2], 0.0);
    EXPECT_EQ(set2.status, StatusDiscarded);  // unfinished
    EXPECT_TRUE(std::filesystem::exists(b.RunFolder() + "/STN_A.tk1"));
}

TEST(RunFaults, AGarbledReplyIsMeasuredAgain)
{
    RunBench b(true);
    Plan(b);
    // The first angle reply of the run is noise; its values must not become a reading.
    b.station->AddFault(sim::GarbledReplyTo(AngleRequest));
    b.dialogs.acknowledge("完成任务!");
    b.run->btnSVYClick();
    ASSERT_TRUE(b.Finished());

    ExpectFile(b.Path("SURVEY/STN_A"), "tps1200_station.txt");
    ExpectFile(b.RunFolder() + "/STN_A.B1", "tps1200_B1.txt");
    ExpectFile(b.RunFolder() + "/STN_A.B2", "tps1200_B2.txt");
    const std::vector<std::string> r = b.station->requests();
    EXPECT_EQ(std::count_if(r.begin(), r.end(), [](const std::string& q) { return q.rfind(AngleRequest, 0) == 0; }),
              2 * 8 + 1);
}

TEST(RunFaults, ThePortClosingPausesTheRunWithTheDataKept)
{
    RunBench b(true);
    Plan(b);
    // Set 1 takes eight angle requests (with its closing direction); the line goes at the
    // first of set 2.
    sim::Fault close = sim::CloseOn(AngleRequest);
    close.skip = 8;
    b.station->AddFault(close);
    b.dialogs.acknowledge(LostNotice);
    b.run->btnSVYClick();
    StopFromThePause(b);

    ExpectFile(b.RunFolder() + "/STN_A.B1", "tps1200_B1.txt");
    ExpectHead(b.Path("SURVEY/STN_A"), "tps1200_station.txt", StationHeadWithSet1);
    const auto& p1 = b.state.SetRecords[1].targets[0];
    EXPECT_EQ(p1.readings[0], 0.0);    // no direction from the reply that never came
    EXPECT_NE(p1.readings[2], 0.0);    // the distance before it
    EXPECT_EQ(b.state.DataSaved, 1);
}

TEST(RunFaults, ContinuingOnADeadLinePausesAgainInsteadOfSpinning)
{
    RunBench b(true);
    Plan(b);
    sim::Fault close = sim::CloseOn(AngleRequest);
    close.skip = 8;
    b.station->AddFault(close);
    b.dialogs.acknowledge(LostNotice);
    b.run->btnSVYClick();
    ASSERT_TRUE(b.Parked());
    // Going on asks the dead line once more (the target from its start) and pauses again.
    b.dialogs.acknowledge(LostNotice);
    b.run->btnSVYClick();
    ASSERT_TRUE(b.ui.ServeFor([&] { return b.dialogs.remaining() == 0 && b.run->ThreadParked(); }));
    StopFromThePause(b);
    ExpectFile(b.RunFolder() + "/STN_A.B1", "tps1200_B1.txt");
}

// ---- one No to a silent instrument, held while the run goes on

namespace {

const char WaitQuestion[] = "已经超过3秒,\r继续等待吗?";

}  // namespace

// Paused in set 2 and continued: from then on nothing answers the distance polls. One No is
// still held, as before the pause: the step asks nothing more (neither the poll's wait again
// nor the distance's own) and the run pauses for the lost line.
TEST(RunFaults, AfterContinueOneNoStillEndsTheStep)
{
    RunBench b(true);
    Plan(b);
    b.PauseWhen([&] { return b.ui.caption == "2/2:正:P2"; });
    b.run->btnSVYClick();
    ASSERT_TRUE(b.Parked());
    b.station->AddFault(sim::NoReplyTo(DistancePoll, -1));
    b.dialogs.answer(DlgNo, "接收数据", WaitQuestion);
    b.dialogs.acknowledge(LostNotice);
    b.run->btnSVYClick();  // 继续
    // Parked again once the lost line's pause is told (just after 继续 it is still parked).
    ASSERT_TRUE(b.ui.ServeFor([&] { return b.dialogs.remaining() == 0 && b.run->ThreadParked(); }));
    StopFromThePause(b);
    EXPECT_EQ(b.dialogs.askedCount(), 4u);  // the No, the pause, the unfinished set, the end
    ExpectFile(b.RunFolder() + "/STN_A.B1", "tps1200_B1.txt");
}

// The pause a lost line made lets go of the No: what the user asks of the instrument in the
// pause goes out again (it answers again now), and the run, continued, ends as a clean one.
TEST(RunFaults, ThePauseForALostLineLetsTheUserAskTheInstrumentAgain)
{
    RunBench b(true);
    Plan(b);
    sim::Fault silence = sim::NoReplyTo(DistancePoll, -1);
    silence.skip = 7;
    b.station->AddFault(silence);
    b.dialogs.answer(DlgNo, "接收数据", WaitQuestion);
    b.dialogs.acknowledge(LostNotice);
    b.run->btnSVYClick();
    ASSERT_TRUE(b.Parked());
    TTheodoliteServer& d = *b.instrument.CurrentDriver;
    EXPECT_FALSE(d.WaitDeclined());

    b.station->ClearFaults();
    const std::size_t before = b.station->requests().size();
    EXPECT_TRUE(d.MeasureAngles());
    EXPECT_GT(b.station->requests().size(), before);

    b.dialogs.acknowledge("完成任务!");
    b.run->btnSVYClick();  // 继续
    ASSERT_TRUE(b.Finished());
    ExpectFile(b.RunFolder() + "/STN_A.B2", "tps1200_B2.txt");
}

// After the run the driver holds no No: one No to a silent instrument gives up that wait
// alone, and the next request (an instrument window's) goes out and is answered.
TEST(RunFaults, AfterTheRunANoGivesUpThatWaitAlone)
{
    RunBench b(true);
    Plan(b);
    b.dialogs.acknowledge("完成任务!");
    b.run->btnSVYClick();
    ASSERT_TRUE(b.Finished());
    TTheodoliteServer& d = *b.instrument.CurrentDriver;
    b.station->AddFault(sim::NoReplyTo(AngleRequest));
    b.dialogs.answer(DlgNo, "接收数据", WaitQuestion);
    EXPECT_FALSE(d.MeasureAngles());
    EXPECT_FALSE(d.WaitDeclined());
    const std::size_t before = b.station->requests().size();
    EXPECT_TRUE(d.MeasureAngles());
    EXPECT_GT(b.station->requests().size(), before);
    EXPECT_EQ(b.dialogs.remaining(), 0u);
}
