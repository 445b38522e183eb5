// The skip clock paced by the line's peer, which the tests of faults rely on: an instrument
// that answers is never overdue, however long the machine takes to carry its reply (or to
// take the request after a silence), while silence, a reply cut short and a late reply
// still run into the time-out on it; and a skip clock no line paces never holds a driver.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "tests/instrument/test_driver.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/sim/pty_peer.h"
#include "tests/support/test_clocks.h"

namespace {

using sim::PeerAction;

const std::string kWaitQuestion1 = "已经超过1秒,\r继续等待吗?";

// 1 s time-out; a reply kept back lets time pass 1000 times faster than real time.
struct PacedLine {
    PacedLine()
    {
        EXPECT_TRUE(peer.ok());
        peer.setPace(&clock);
        std::string error = "unset";
        driver.OpenPort(error, peer.slavePath(), 19200, 8, 0, 0);
        EXPECT_EQ(error, "");
    }
    SkipClock clock{1000.0};
    ScriptedDialogs dialogs;
    sim::PtyPeer peer;
    TTestDriver driver{clock, dialogs, 1};
};

}  // namespace

TEST(PacedLine, AReplyThatTakesTheMachineLongIsNeverOverdue)
{
    PacedLine b;
    // Half a real second to answer: five hundred time-outs of an unpaced clock this fast.
    b.peer.setResponder([](const std::string&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return PeerAction::Reply("0,7");
    });
    EXPECT_EQ(b.driver.Request("Q"), 0);
    EXPECT_EQ(b.driver.ReplyValues, std::vector<std::string>{"7"});
    EXPECT_EQ(b.dialogs.askedCount(), 0u);
}

TEST(PacedLine, WhatIsKeptBackRunsIntoTheTimeOut)
{
    const struct {
        const char* name;
        PeerAction action;
    } cases[] = {
        {"silence", PeerAction::Silence()},
        {"a reply cut before its end", PeerAction::Cut("0,12.3")},
        {"a reply later than the time-out and the wait asked for", PeerAction::DelayedReply(60000, "0,1")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PacedLine b;
        b.peer.script({c.action});
        b.dialogs.answer(DlgNo, std::string(CaptionReceive), kWaitQuestion1);
        EXPECT_EQ(b.driver.Request("Q"), 65535);
        EXPECT_TRUE(b.driver.AbortWait);
        EXPECT_EQ(b.dialogs.remaining(), 0u);
    }
}

// Late replies are due on the clock: past the time-out, the question comes first; within the
// wait the user asks for, the reply is then taken.
TEST(PacedLine, ALateReplyComesAtItsTimeOnTheClock)
{
    const struct {
        int lateMs;
        bool asked;
    } cases[] = {{500, false}, {1500, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lateMs);
        PacedLine b;
        b.peer.script({PeerAction::DelayedReply(c.lateMs, "0,5")});
        if (c.asked) b.dialogs.answer(DlgYes, std::string(CaptionReceive), kWaitQuestion1);
        const double t0 = b.clock.monotonicMs();
        EXPECT_EQ(b.driver.Request("Q"), 0);
        EXPECT_EQ(b.driver.ReplyValues, std::vector<std::string>{"5"});
        EXPECT_EQ(b.dialogs.askedCount(), c.asked ? 1u : 0u);
        EXPECT_GE(b.clock.monotonicMs() - t0, c.lateMs);
    }
}

// A reply that never came is kept back until the line takes the next request; a slow
// machine may take it long after the driver sent it, and the reply, sent at once then, is
// still not overdue.
TEST(PacedLine, TheRequestAfterASilenceIsNeverOverdueHoweverLateTheLineTakesIt)
{
    const struct {
        const char* name;
        PeerAction action;
    } cases[] = {
        {"silence", PeerAction::Silence()},
        {"a reply cut before its end", PeerAction::Cut("0,12.3")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PacedLine b;
        b.peer.script({c.action, PeerAction::Reply("0,7")});
        // Two hundred time-outs at this speed.
        b.peer.setBeforeTaking([](const std::string& request) {
            if (request == "NEXT") std::this_thread::sleep_for(std::chrono::milliseconds(200));
        });
        b.dialogs.answer(DlgNo, std::string(CaptionReceive), kWaitQuestion1);
        EXPECT_EQ(b.driver.Request("Q"), 65535);
        EXPECT_EQ(b.driver.Request("NEXT"), 0);
        EXPECT_EQ(b.driver.ReplyValues, std::vector<std::string>{"7"});
        EXPECT_EQ(b.dialogs.askedCount(), 1u);
    }
}

// Nothing tells a clock no line paces when a reply is kept back: it counts real time in
// every poll, as if one were, and silence runs into the time-out instead of holding the
// driver for ever.
TEST(PacedLine, ASkipClockNoLinePacesStillRunsIntoTheTimeOut)
{
    SkipClock clock{1000.0};
    ScriptedDialogs dialogs;
    sim::PtyPeer peer;  // not paced
    ASSERT_TRUE(peer.ok());
    TTestDriver driver{clock, dialogs, 1};
    std::string error = "unset";
    driver.OpenPort(error, peer.slavePath(), 19200, 8, 0, 0);
    ASSERT_EQ(error, "");
    dialogs.answer(DlgNo, std::string(CaptionReceive), kWaitQuestion1);
    std::future<int> result = std::async(std::launch::async, [&] { return driver.Request("Q"); });
    const bool ended = result.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    // A clock standing still: the line hangs up, so that the driver lets go.
    if (!ended) peer.close();
    EXPECT_TRUE(ended) << "the driver waited for ever on a clock no line paces";
    EXPECT_EQ(result.get(), 65535);
    EXPECT_EQ(dialogs.remaining(), 0u);
}
