// Waits that the user ends (the measuring run's pause and stop) and the bound of a turn's
// wait: only the marked thread's requests are affected, a pause ends only an overdue
// wait, and a broken-off fine aim leaves its EDM mode to the next one to put back. A No
// to waiting that the run holds ends the rest of the operation.

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "instrument/leica_geocom.h"
#include "tests/instrument/sim_bench.h"
#include "tests/instrument/test_driver.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/sim/pty_peer.h"
#include "tests/support/test_clocks.h"

namespace {

using sim::PeerAction;
using Abort = TTheodoliteServer::TUserAbort;

// The line's peer paces the clock: time passes only while a reply is kept back, `speed`
// times faster than real time.
struct LineBench {
    explicit LineBench(double speed, int replyTimeoutS) : clock(speed), driver(clock, dialogs, replyTimeoutS)
    {
        EXPECT_TRUE(peer.ok());
        peer.setPace(&clock);
        std::string error = "unset";
        driver.OpenPort(error, peer.slavePath(), 19200, 8, 0, 0);
        EXPECT_EQ(error, "");
    }
    SkipClock clock;
    ScriptedDialogs dialogs;
    sim::PtyPeer peer;
    TTestDriver driver;
};

}  // namespace

TEST(TurnBound, ASilentTurnGivesUpAfterTheLargerOfTheFloorAndTimeOutPlusTurn)
{
    struct Case {
        int replyTimeoutS;
        int fullTurnMs;
        double boundMs;
    } cases[] = {{3, 1000, 60000.0}, {90, 4000, 94000.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.replyTimeoutS);
        LineBench b(200.0, c.replyTimeoutS);  // a 20 ms poll step is 4 s
        b.driver.FullTurnTimeMs = c.fullTurnMs;
        const double t0 = b.clock.monotonicMs();
        EXPECT_EQ(b.driver.Request("TURN", 1, 1, CaptionTurn), 65535);
        const double took = b.clock.monotonicMs() - t0;
        EXPECT_GE(took, c.boundMs);
        EXPECT_LT(took, c.boundMs + c.replyTimeoutS * 1000.0 + 10000.0);
        // Given up as read mode 2 does: the run reads it as a lost instrument.
        EXPECT_TRUE(b.driver.AbortWait);
        EXPECT_FALSE(b.driver.EndedByUser());
        EXPECT_EQ(b.dialogs.askedCount(), 0u);
    }
}

TEST(UserAbort, OnlyTheMarkedThreadsRequestsStop)
{
    // The replies come at once: however slow the machine, they are never overdue.
    LineBench b(5.0, 1);
    b.peer.script({PeerAction::DelayedReply(0, "0,1"), PeerAction::DelayedReply(0, "0,2")});
    // Another thread marked: this thread's requests go on (the aiming during a pause).
    std::thread other([] {});
    const std::thread::id otherId = other.get_id();
    other.join();
    b.driver.EndWaitsOf(otherId, Abort::All);
    EXPECT_EQ(b.driver.Request("A"), 0);

    b.driver.EndWaitsOf(std::this_thread::get_id(), Abort::All);
    EXPECT_EQ(b.driver.Request("B"), -1);  // nothing sent
    EXPECT_TRUE(b.driver.EndedByUser());
    EXPECT_FALSE(b.driver.AbortWait);  // not a lost line
    // A question gets the escape answer without a box.
    EXPECT_EQ(b.driver.AskUser("测距", "?", DlgType::Confirmation, DlgYesNoRetry),
              DlgEscapeAnswer(DlgYesNoRetry));
    EXPECT_EQ(b.dialogs.askedCount(), 0u);

    b.driver.ClearUserAbort();
    EXPECT_FALSE(b.driver.EndedByUser());
    EXPECT_EQ(b.driver.Request("C"), 0);
    EXPECT_EQ(b.peer.requests(), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(b.driver.ReplyValues, std::vector<std::string>{"2"});
}

TEST(UserAbort, APauseEndsOnlyAWaitPastItsTimeOut)
{
    struct Case {
        const char* name;
        int replyAfterMs;  // on the bench's clock; -1: never
        int readMode;
        int result;
    } cases[] = {
        {"turn within its time finishes", 30, 1, 0},
        {"overdue turn ends", -1, 1, 65535},
        {"overdue reply ends without the question", -1, 0, 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A reply never comes: the 1 s time-out passes in 100 ms real, once the pause is
        // marked; until then in 100 s, so a slow test thread still marks it in time.
        LineBench b(10.0, 1);
        b.clock.SetSpeed(0.01);
        if (c.replyAfterMs >= 0) b.peer.script({PeerAction::DelayedReply(c.replyAfterMs, "0,5")});
        std::promise<std::thread::id> id;
        std::future<int> result = std::async(std::launch::async, [&] {
            id.set_value(std::this_thread::get_id());
            return b.driver.Request("TURN", 1, static_cast<std::uint8_t>(c.readMode), CaptionTurn);
        });
        const std::thread::id worker = id.get_future().get();
        ASSERT_TRUE(b.peer.waitForRequests(1, 2000));
        b.driver.EndWaitsOf(worker, Abort::Overdue);
        b.clock.SetSpeed(10.0);
        ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_EQ(result.get(), c.result);
        EXPECT_EQ(b.driver.EndedByUser(), c.result != 0);
        EXPECT_FALSE(b.driver.AbortWait);
        EXPECT_EQ(b.dialogs.askedCount(), 0u);
    }
}

TEST(UserAbort, ABrokenOffFineAimLeavesItsEdmModeToTheNextOne)
{
    sim::Scene scene;
    scene.family = sim::Family::Tps1200;
    scene.edmMode = 1;
    scene.targets = {sim::TargetDms("P1", 10.2030, 89.3015, 120.4567)};
    // Every poll takes its fixed wait in real time; the wait for the aim (time-out + 5 s)
    // lasts seconds of it, so the stop below comes while it is polled.
    SimBench<TLeicaTPS1200> b(scene, 60, BenchClock::Fast);
    // The aim never settles; the user stops the run while it is polled.
    sim::Fault busy = sim::ErrorCodeFor("2107", 1283, false, -1);
    busy.skip = 1;
    b.station.AddFault(busy);
    auto& d = *b.driver;
    std::promise<std::thread::id> id;
    std::future<bool> aimed = std::async(std::launch::async, [&] {
        id.set_value(std::this_thread::get_id());
        return d.FineAim(0.01, 0.01);
    });
    const std::thread::id worker = id.get_future().get();
    ASSERT_TRUE(b.station.WaitForRequests(5, 5000));  // polling
    d.EndWaitsOf(worker, Abort::All);
    ASSERT_EQ(aimed.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_FALSE(aimed.get());
    EXPECT_EQ(b.station.scene().edmMode, 2);  // nothing went out after the stop
    EXPECT_EQ(b.dialogs.askedCount(), 0u);

    // The next fine aim (the run went on) puts back the mode the instrument had.
    d.ClearUserAbort();
    b.station.ClearFaults();
    b.station.AimAt(0, true);
    EXPECT_TRUE(d.FineAim(0.01, 0.01));
    EXPECT_EQ(b.station.scene().edmMode, 1);
    EXPECT_EQ(b.station.requests().back(), "%R1Q,2020:1");
}

// A No to waiting, held (the measuring run) or not (the instrument windows): held, the
// operation's later requests are neither sent nor asked about, and the given-up wait stays
// for the caller to find; not held, each request of the operation is sent and asked about.
TEST(DeclinedWait, HeldOneNoEndsTheOperationElseEachRequestAsks)
{
    sim::Scene scene;
    scene.family = sim::Family::Tps1000;
    scene.targets = {sim::TargetDms("P1", 10.2030, 89.3015, 120.4567)};
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "held" : "not held");
        SimBench<TLeicaTPS1000> b(scene, 3, BenchClock::Skip);
        b.station.AddFault(sim::NoReplyTo("", -1));
        b.driver->HoldDeclinedWaits(held);
        const std::size_t requests = held ? 1 : 3;  // the clear, the inclination, the angles
        for (std::size_t i = 0; i < requests; ++i) b.dialogs.answer(DlgNo, std::string(CaptionReceive));
        EXPECT_FALSE(b.driver->MeasureAngles());
        EXPECT_EQ(b.Take(requests).size(), requests);
        EXPECT_TRUE(b.driver->AbortWait);
        EXPECT_EQ(b.driver->WaitDeclined(), held);
        EXPECT_FALSE(b.driver->EndedByUser());  // no pause of the user's

        // Let go, the No is forgotten: the instrument is asked again.
        b.driver->HoldDeclinedWaits(false);
        b.station.ClearFaults();
        EXPECT_TRUE(b.driver->MeasureAngles());
        EXPECT_FALSE(b.driver->AbortWait);
    }
}

// The distance's own wait (its polls answered, with no distance) declined: held, that No
// outlasts the wait as a No to a silence does, so the angles of the same operation are not
// asked for; not held, they are, and the instrument gives them.
TEST(DeclinedWait, ANoToTheDistancesOwnWaitIsHeldAsWell)
{
    sim::Scene scene;
    scene.family = sim::Family::Tps1000;
    scene.targets = {sim::TargetDms("P1", 10.2030, 89.3015, 120.4567)};
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "held" : "not held");
        SimBench<TLeicaTPS1000> b(scene, 3, BenchClock::Skip);
        b.station.AimAt(0, true);
        b.driver->DistanceWaitMs = 3000;  // its polls apart from the angles' request
        b.station.AddFault(sim::ErrorCodeFor("%R1Q,2108:3000", sim::kRcDistanceError, false, -1));
        b.driver->HoldDeclinedWaits(held);
        b.dialogs.answer(DlgNo, std::string(CaptionDistance));
        EXPECT_FALSE(b.driver->MeasureDistanceAndAngles(true, true, "1"));
        const Requests sent = b.Take();
        const bool anglesAsked = std::find(sent.begin(), sent.end(), "%R1Q,2108:1000,1") != sent.end();
        EXPECT_EQ(anglesAsked, !held);
        EXPECT_EQ(b.driver->WaitDeclined(), held);
        if (!held) {
            EXPECT_NEAR(b.driver->GetHz(), 10.2030, 1e-6);
        }
        EXPECT_EQ(b.dialogs.remaining(), 0u);
        b.driver->HoldDeclinedWaits(false);
    }
}
