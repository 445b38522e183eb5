// Port names, the real clock, and the test stand-ins the other tests rely on.

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include "platform/clock.h"
#include "platform/serial_port.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_clocks.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>

namespace {

TEST(SerialDevicePath, MapsPortNamesToDevices)
{
    unsetenv("RONDAVO_COM2");
    struct Case {
        const char* name;
        const char* path;
    } cases[] = {
        {"COM1", "/dev/ttyS0"},       {"COM2", "/dev/ttyS1"},     {"com20", "/dev/ttyS19"},
        {"COM02", "/dev/ttyS1"},      {"COM0", ""},               {"COM", "/dev/COM"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0"}, {"ttyUSB0", "/dev/ttyUSB0"}, {"../etc/passwd", ""},
        {"a/b", ""},                  {"..", ""},                 {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SerialDevicePath(c.name), c.path) << c.name;

    setenv("RONDAVO_COM2", "/dev/ttyUSB3", 1);
    EXPECT_EQ(SerialDevicePath("COM2"), "/dev/ttyUSB3");
    EXPECT_EQ(SerialDevicePath("COM3"), "/dev/ttyS2");
    unsetenv("RONDAVO_COM2");
}

TEST(SystemClock, NowCountsLocalDaysFrom1899)
{
    SystemClock clock;
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    const double expected = 25569.0 + (static_cast<double>(t) + local.tm_gmtoff) / 86400.0;
    EXPECT_NEAR(clock.now(), expected, 2.0 / 86400.0);
    EXPECT_EQ(UnixSecondsToDays(0, 0), 25569.0);
    EXPECT_EQ(UnixSecondsToDays(86400 * 2, 3600), 25571.0 + 1.0 / 24.0);
}

TEST(SystemClock, SleepsOnTheMonotonicScale)
{
    SystemClock clock;
    const double t0 = clock.monotonicMs();
    clock.sleepMs(20);
    const double dt = clock.monotonicMs() - t0;
    EXPECT_GE(dt, 20.0);
    EXPECT_LT(dt, 500.0);
}

TEST(TestClocks, ManualTimeMovesOnlyWhenAdvancedOrSlept)
{
    ManualClock clock(45000.0);
    EXPECT_EQ(clock.monotonicMs(), 0.0);
    clock.sleepMs(500);
    clock.advanceMs(86400000.0 / 2);
    EXPECT_EQ(clock.monotonicMs(), 500.0 + 43200000.0);
    EXPECT_NEAR(clock.now(), 45000.5 + 500.0 / 86400000.0, 1e-9);
    EXPECT_EQ(clock.sleptMs(), 500.0);
    clock.beep();
    EXPECT_EQ(clock.beeps(), 1);
}

// Real time counts only while a reply is kept back, only between two looks at the clock
// with no sleep between them, and only up to the time the reply is due.
TEST(TestClocks, SkipTimeMovesOnlyBySleepsAndWhileAReplyIsKeptBack)
{
    SkipClock clock(1000.0, 45000.0);
    clock.LineAttached();  // as the line's peer does; the peer's part is played below
    const auto realSleep = [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); };
    // Looks until real time has moved the clock to at least ms (bounded, should it never).
    const auto reaches = [&](double ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (clock.monotonicMs() < ms && std::chrono::steady_clock::now() < end) realSleep();
        return clock.monotonicMs() >= ms;
    };
    clock.sleepMs(500);
    realSleep();
    EXPECT_EQ(clock.monotonicMs(), 500.0);
    EXPECT_EQ(clock.now(), 45000.0 + 500.0 / 86400000.0);

    clock.KeepBack(2500.0);
    realSleep();
    EXPECT_EQ(clock.monotonicMs(), 500.0);  // the time before the first look
    clock.sleepMs(100);
    realSleep();
    EXPECT_EQ(clock.monotonicMs(), 600.0);  // a sleep between the looks
    EXPECT_FALSE(clock.Reached(2500.0));
    ASSERT_TRUE(reaches(2500.0));
    realSleep();
    EXPECT_EQ(clock.monotonicMs(), 2500.0);  // due: no further
    EXPECT_TRUE(clock.Reached(2500.0));      // looked at twice there
    clock.sleepMs(100);                      // sleeps still count
    EXPECT_EQ(clock.monotonicMs(), 2600.0);

    clock.KeepBack(sim::ReplyPace::UntilTheNextRequest);
    ASSERT_TRUE(reaches(10000.0));
    clock.Answered();
    const double answered = clock.monotonicMs();
    realSleep();
    EXPECT_EQ(clock.monotonicMs(), answered);
    clock.beep();
    EXPECT_EQ(clock.beeps(), 1);
}

// A reply that never comes counts while it is polled, and only until the thread that
// polled for it sleeps (on to its next request, however late the line takes that): a look
// and a sleep before the poll (a fixed wait) or another thread's sleep end nothing.
TEST(TestClocks, ASilenceEndsOnceTheThreadThatPolledItSleeps)
{
    SkipClock clock(1000.0, 45000.0);
    clock.LineAttached();
    const auto realSleep = [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); };
    // Looks after some real time; true when the clock moved since the look before.
    const auto moves = [&] {
        const double before = clock.monotonicMs();
        realSleep();
        return clock.monotonicMs() > before;
    };
    clock.KeepBack(sim::ReplyPace::UntilTheNextRequest);
    clock.monotonicMs();
    clock.monotonicMs();
    clock.sleepMs(20);
    EXPECT_TRUE(moves());
    EXPECT_TRUE(moves());  // the poll
    std::thread([&] { clock.sleepMs(1); }).join();
    EXPECT_TRUE(moves());
    clock.sleepMs(1);
    EXPECT_FALSE(moves());
    EXPECT_FALSE(moves());
}

TEST(TestClocks, FastTimeRunsAtItsSpeed)
{
    FastClock clock(1000.0);
    const auto r0 = std::chrono::steady_clock::now();
    const double t0 = clock.monotonicMs();
    clock.sleepMs(5000);  // 5 real ms
    const double real = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - r0).count();
    EXPECT_GE(clock.monotonicMs() - t0, 5000.0);
    EXPECT_LT(real, 500.0);
}

TEST(ScriptedDialogs, AnswersInOrderAndRecordsEveryQuestion)
{
    ScriptedDialogs d;
    d.answer(DlgRetry).input("12.5").answer(DlgNo, std::string("cap"), std::string("text"));
    EXPECT_EQ(d.ask("a", "b", DlgType::Warning, DlgRetryIgnore), DlgRetry);
    std::string v = "old";
    EXPECT_TRUE(d.inputQuery("c", "p", v));
    EXPECT_EQ(v, "12.5");
    EXPECT_EQ(d.ask("cap", "text", DlgType::Confirmation, DlgYesNo), DlgNo);
    const auto q = d.asked();
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0].caption, "a");
    EXPECT_EQ(q[0].buttons, DlgRetryIgnore);
    EXPECT_EQ(q[1].kind, AskedQuestion::Kind::Input);
    EXPECT_EQ(q[1].text, "p");
}

TEST(ScriptedDialogs, AnUnexpectedQuestionFailsTheTestAndStopsTheAsker)
{
    ScriptedDialogs d;
    int answer = 0;
    EXPECT_NONFATAL_FAILURE(answer = d.ask("x", "y", DlgType::Confirmation, DlgYesNo), "unexpected message box");
    EXPECT_EQ(answer, DlgNo);
    std::string v = "bad";
    bool ok = true;
    EXPECT_NONFATAL_FAILURE(ok = d.inputQuery("x", "y", v), "unexpected input box");
    EXPECT_FALSE(ok);
    EXPECT_EQ(v, "");
    EXPECT_NONFATAL_FAILURE(d.ask("x", "wrong", DlgType::Warning, DlgYesNo),
                            "");  // scripted entries of another kind do not match either
    d.discardScript();
    d.allowNotices();
    d.notice("", "fine");
    EXPECT_EQ(d.askedCount(), 4u);
}

TEST(ScriptedDialogs, ACaptionOrTextOtherThanScriptedFails)
{
    ScriptedDialogs d;
    d.answer(DlgYes, std::string("测距"));
    EXPECT_NONFATAL_FAILURE(d.ask("接收数据", "t", DlgType::Confirmation, DlgYesNo), "caption");
}

}  // namespace
