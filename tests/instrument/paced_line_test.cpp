// The skip clock paced by the line's peer, which the tests of faults rely on: an instrument
// that answers is never overdue, however long the machine takes to carry its reply, while
// silence, a reply cut short and a late reply still run into the time-out on it.

#include <gtest/gtest.h>

#include <chrono>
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
