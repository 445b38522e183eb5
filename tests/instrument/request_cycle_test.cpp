// One request and reply on the wire: framing, the fixed wait, the reply poll with its
// time-out question, parsing, and the faults of a real line (silence, pieces, cut replies,
// late answers, garbage, a peer that hangs up). Real clock, short real time-outs.

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "tests/instrument/test_driver.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/sim/pty_peer.h"

#include <chrono>
#include <thread>

namespace {

using sim::PeerAction;
using sim::PtyPeer;
using Ms = std::chrono::milliseconds;

const std::string kWaitQuestion0 = "已经超过0秒,\r继续等待吗?";
constexpr int AnswerTimeoutS = 10;

// Each test gets a fresh peer and driver, so scripts, records and driver fields never carry over
// from one test to the next.
class RequestCycle : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(peer.ok());
        std::string error = "unset";
        // Error starts as "unset", so the check below passes only if OpenPort really cleared it.
        driver.OpenPort(error, peer.slavePath(), 19200, 8, 0, 0);
        ASSERT_EQ(error, "");
        // Long enough for any answer the peer gives, however slow the machine; tests of
        // silence set 0 or 1.
        driver.ReplyTimeoutS = AnswerTimeoutS;
    }

    // Milliseconds one Transact takes.
    double Timed(int waitMs, int& result, std::uint8_t readMode = 0)
    {
        // Transact is timed on steady_clock, so the millisecond bounds in the tests are real
        // elapsed time, matching the SystemClock the driver uses.
        const auto t0 = std::chrono::steady_clock::now();
        result = driver.Transact(waitMs, readMode, CaptionReceive);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }

    SystemClock clock;
    ScriptedDialogs dialogs;
    PtyPeer peer;
    // Members are built in declaration order, so clock and dialogs exist before the driver that
    // takes them; the driver is also destroyed first, before the peer.
    TTestDriver driver{clock, dialogs};
};

// A "\n" prefix and a "\r\n" terminator are each added only when missing, so "GET\r" gains a full
// "\r\n" and becomes "\nGET\r\r\n".
TEST_F(RequestCycle, RequestsAreFramedOnceOnTheWire)
{
    struct Case {
        std::string command, wire;
    } cases[] = {
        {"GET", "\nGET\r\n"},
        {"GET\r\n", "\nGET\r\n"},      // terminator already there
        {"\nGET", "\nGET\r\n"},        // prefix already there
        {"\nGET\r\n", "\nGET\r\n"},
        {"GET\r", "\nGET\r\r\n"},      // half a terminator is not one
        {"%R1Q,2008:1,1", "\n%R1Q,2008:1,1\r\n"},
    };
    peer.setResponder([](const std::string&) { return PeerAction::Reply("0"); });
    std::size_t n = 0;
    for (const auto& c : cases) {
        // Records are cleared so that received() holds only this case's bytes.
        peer.clearRecords();
        driver.Command = c.command;
        EXPECT_EQ(driver.Transact(1, 0, CaptionReceive), 0) << c.command;
        // The peer reads on its own thread, so the test waits for the request to arrive before
        // comparing bytes.
        ASSERT_TRUE(peer.waitForRequests(1, 1000));
        EXPECT_EQ(peer.received(), c.wire) << c.command;
        ++n;
    }
    EXPECT_EQ(n, std::size(cases));

    // Other framing, and framing switched off per call.
    peer.clearRecords();
    // With this framing, "X" sent with the first flag true reaches the wire as "X\r\n", while
    // "Y\r\n" with the flag false goes out unchanged.
    driver.SetFraming("\r", "", "\r\n");
    EXPECT_TRUE(driver.SendCommand("X", true, false));
    EXPECT_TRUE(driver.SendCommand("Y\r\n", false, false));
    ASSERT_TRUE(peer.waitForRequests(2, 1000));
    EXPECT_EQ(peer.received(), "X\r\nY\r\n");
}

// Waits of 0 and -20 both take at least 500 ms, while a wait of 1 ms finishes in under 300 ms; a
// positive wait is spent as given.
TEST_F(RequestCycle, AWaitOfZeroOrLessCountsAs500Ms)
{
    peer.setResponder([](const std::string&) { return PeerAction::Reply("0"); });
    driver.Command = "Q";
    int rc = 0;
    for (int w : {0, -20}) {
        const double ms = Timed(w, rc);
        EXPECT_EQ(rc, 0);
        EXPECT_GE(ms, 500.0) << w;
        EXPECT_LT(ms, 1500.0) << w;
    }
    const double one = Timed(1, rc);
    EXPECT_EQ(rc, 0);
    EXPECT_GE(one, 1.0);
    EXPECT_LT(one, 300.0);
}

// Without ExpectReply, Transact spends the wait, returns -1, empties Reply and leaves ReplyValues
// as they were.
TEST_F(RequestCycle, WithoutExpectReplyTheWaitIsSpentAndNothingIsRead)
{
    peer.setResponder([](const std::string&) { return PeerAction::Reply("0,7"); });
    driver.ReplyValues = {"old"};
    driver.ExpectReply = false;
    driver.Command = "SET";
    int rc = 0;
    const double ms = Timed(100, rc);
    EXPECT_EQ(rc, -1);
    EXPECT_GE(ms, 100.0);
    ASSERT_TRUE(peer.waitForRequests(1, 1000));
    EXPECT_EQ(driver.ReplyValues, std::vector<std::string>{"old"});
    EXPECT_EQ(driver.Reply, "");
    // The answer is still on the line, unread (once the peer has sent it, however late).
    const auto end = std::chrono::steady_clock::now() + Ms(2000);
    while (driver.queued() < 5 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(Ms(2));
    EXPECT_EQ(driver.ReadPort(), "0,7\r\n");
}

// Both an empty command and a closed port return -1 in under 100 ms, even though a 1000 ms wait is
// requested.
TEST_F(RequestCycle, NothingToSendOrAFailedWriteReturnsAtOnce)
{
    driver.Command = "";
    int rc = 0;
    EXPECT_LT(Timed(1000, rc), 100.0);
    EXPECT_EQ(rc, -1);

    driver.Command = "Q";
    driver.ClosePort();
    EXPECT_LT(Timed(1000, rc), 100.0);
    EXPECT_EQ(rc, -1);
}

TEST_F(RequestCycle, AReplyIsParsedIntoResultCodeAndValues)
{
    // The scripted actions are used in order, one for each request: A, then B, then C.
    peer.script({PeerAction::Reply("  0,1.5,2.5,100.25 "), PeerAction::Reply("1285,3"),
                 PeerAction::Reply("0,,x")});
    EXPECT_EQ(driver.Request("A"), 0);
    EXPECT_EQ(driver.Reply, "0,1.5,2.5,100.25");  // trimmed
    EXPECT_EQ(driver.ReplyValues, (std::vector<std::string>{"1.5", "2.5", "100.25"}));
    EXPECT_EQ(driver.Request("B"), 1285);
    EXPECT_EQ(driver.ResultCode, 1285);
    EXPECT_EQ(driver.ReplyValues, std::vector<std::string>{"3"});
    EXPECT_EQ(driver.Request("C"), 0);
    // An empty field stays as "" rather than being dropped, so "0,,x" gives two values.
    EXPECT_EQ(driver.ReplyValues, (std::vector<std::string>{"", "x"}));
    EXPECT_EQ(peer.requests(), (std::vector<std::string>{"A", "B", "C"}));
}

// The caption passed to Request reaches the dialog; answering No gives 65535, sets AbortWait and
// keeps the earlier values.
TEST_F(RequestCycle, SilenceAsksWhetherToWaitAndNoGives65535WithTheOldValues)
{
    driver.ReplyTimeoutS = 0;
    driver.ReplyValues = {"1.0", "2.0", "3.0"};
    dialogs.answer(DlgNo, std::string("测距"), kWaitQuestion0);
    EXPECT_EQ(driver.Request("Q", 1, 0, "测距"), 65535);
    EXPECT_EQ(driver.ReplyValues, (std::vector<std::string>{"1.0", "2.0", "3.0"}));
    EXPECT_TRUE(driver.AbortWait);
    const auto asked = dialogs.asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].type, DlgType::Confirmation);
    EXPECT_EQ(asked[0].buttons, DlgYesNo);
}

TEST_F(RequestCycle, TheQuestionCarriesTheTimeOutInSecondsAndComesAfterIt)
{
    driver.ReplyTimeoutS = 1;
    dialogs.answer(DlgNo, std::string(CaptionReceive), std::string("已经超过1秒,\r继续等待吗?"));
    driver.Command = "Q";
    int rc = 0;
    const double ms = Timed(1, rc);
    EXPECT_EQ(rc, 65535);
    EXPECT_GE(ms, 1000.0);
    EXPECT_LT(ms, 2500.0);
}

TEST_F(RequestCycle, YesKeepsWaitingAndAnyOtherAnswerAsksAgain)
{
    driver.ReplyTimeoutS = 1;
    // The reply comes at 1400 ms, after the one-second question, so it is taken only because
    // waiting goes on.
    peer.script({PeerAction::DelayedReply(1400, "0,42")});
    // Dismissing the box (Cancel) is neither Yes nor No: the question comes back at once.
    dialogs.answer(DlgCancel).answer(DlgYes);
    EXPECT_EQ(driver.Request("Q"), 0);
    EXPECT_EQ(driver.ReplyValues, std::vector<std::string>{"42"});
    EXPECT_EQ(dialogs.askedCount(), 2u);
}

TEST_F(RequestCycle, ReadMode1WaitsOnWithoutAsking)
{
    peer.script({PeerAction::DelayedReply(150, "0,7")});
    EXPECT_EQ(driver.Request("TURN", 1, 1, CaptionTurn), 0);
    EXPECT_EQ(driver.ReplyValues, std::vector<std::string>{"7"});
    EXPECT_EQ(dialogs.askedCount(), 0u);
}

// No answer is scripted; mode 2 returns 65535 without asking anything.
TEST_F(RequestCycle, ReadMode2GivesUpSilently)
{
    driver.ReplyTimeoutS = 0;
    EXPECT_EQ(driver.Request("Q", 1, 2), 65535);
    EXPECT_EQ(dialogs.askedCount(), 0u);
}

TEST_F(RequestCycle, AReplyInPiecesIsAssembled)
{
    // The pieces arrive about 30 ms apart, and the reply counts only once the final "\n" is read.
    peer.script({PeerAction::Pieces({{0, "0,1"}, {30, ".5,"}, {30, "2.5\r"}, {30, "\n"}})});
    EXPECT_EQ(driver.Request("Q"), 0);
    EXPECT_EQ(driver.ReplyValues, (std::vector<std::string>{"1.5", "2.5"}));
}

TEST_F(RequestCycle, AReplyCutBeforeItsTerminatorIsNeverASuccess)
{
    driver.ReplyTimeoutS = 1;
    peer.script({PeerAction::Cut("0,12.3")});
    dialogs.answer(DlgNo);
    EXPECT_EQ(driver.Request("Q"), 65535);
    EXPECT_EQ(driver.ResultCode, 65535);
    // The cut text is kept in Reply and ReplyComplete is false, so a caller can tell a partial
    // reply from a full one.
    EXPECT_EQ(driver.Reply, "0,12.3");
    EXPECT_FALSE(driver.ReplyComplete);
}

TEST_F(RequestCycle, GarbageIsNotParseable)
{
    // The leading control bytes make the result code unreadable, so the reply gives 65535.
    peer.script({PeerAction::Raw("\x01\x02zz,1\r\n")});
    EXPECT_EQ(driver.Request("Q"), 65535);
}

TEST_F(RequestCycle, ALateAnswerIsNotTakenForTheNextReply)
{
    driver.ReplyTimeoutS = 0;
    dialogs.answer(DlgNo);
    EXPECT_EQ(driver.Request("FIRST"), 65535);
    driver.ReplyTimeoutS = AnswerTimeoutS;
    // The instrument answers the abandoned request just before the next one goes out.
    ASSERT_TRUE(peer.send("0,999\r\n"));
    const auto end = std::chrono::steady_clock::now() + Ms(1000);
    while (driver.queued() < 7 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(Ms(2));
    peer.script({PeerAction::DelayedReply(20, "0,1")});
    // The stale "999" must not be taken as the reply to SECOND; only the answer scripted for it
    // counts.
    EXPECT_EQ(driver.Request("SECOND"), 0);
    EXPECT_EQ(driver.ReplyValues, std::vector<std::string>{"1"});
}

TEST_F(RequestCycle, APeerThatHangsUpEndsTheWaitInEveryReadMode)
{
    // Without the hang-up check read mode 1 would wait for ever.
    peer.script({PeerAction::Close()});
    int rc = 0;
    driver.Command = "TURN";
    // Read mode 1 with a hang-up still returns 65535 in under a second, without asking.
    const double ms = Timed(1, rc, 1);
    EXPECT_EQ(rc, 65535);
    EXPECT_LT(ms, 1000.0);
    EXPECT_EQ(dialogs.askedCount(), 0u);
    EXPECT_EQ(driver.Request("AFTER"), -1);  // the write fails now
}

TEST_F(RequestCycle, APartialReplyBeforeAHangUpStaysIncomplete)
{
    peer.setResponder([](const std::string&) {
        // The close comes a little later: a hang-up throws away what is still queued.
        PeerAction a = PeerAction::Pieces({{0, "0,5"}, {150, ""}});
        // With closeAfter set, the peer closes the line once the pieces are sent; the empty piece
        // 150 ms later delays that close.
        a.closeAfter = true;
        return a;
    });
    // This uses a 1 ms wait and read mode 1; the hang-up ends the wait with only "0,5" received.
    EXPECT_EQ(driver.Request("Q", 1, 1), 65535);
    EXPECT_EQ(driver.Reply, "0,5");
}

}  // namespace
