// Readers of the reply values, the hand input of the manual mode, the atmospheric
// re-correction, and the guard that keeps two operations off the line at once.

#include <gtest/gtest.h>

#include "foundation/angles.h"
#include "foundation/number_text.h"
#include "instrument/atmosphere_correction.h"
#include "platform/clock.h"
#include "tests/instrument/test_driver.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/sim/pty_peer.h"

#include <future>
#include <limits>
#include <utility>
#include <thread>

namespace {

using sim::PeerAction;
using sim::PtyPeer;

class Offline : public ::testing::Test {
protected:
    SystemClock clock;
    ScriptedDialogs dialogs;
    TTestDriver d{clock, dialogs, 3, "", false};
};

TEST_F(Offline, AnglesAreReturnedAsNormalisedDms)
{
    EXPECT_EQ(d.GetHz(), 0.0);
    EXPECT_EQ(d.GetV(), 0.0);
    d.ReplyValues = {"-0.1"};
    EXPECT_EQ(FloatToStrFmt(d.GetHz(), 12, 6), "354.161352");
    EXPECT_EQ(d.GetV(), 0.0);  // only one value
    d.ReplyValues = {"0", "1.5707963268"};
    EXPECT_EQ(FloatToStrFmt(d.GetV(), 12, 4), "90.0000");
}

TEST_F(Offline, SlopeDistanceAndItsCorrections)
{
    d.SetDistanceCorrections(-30, 10);
    d.ReplyValues = {"0", "0", "100.0000"};
    EXPECT_DOUBLE_EQ(d.GetSlopeDistance(false), 100.0);
    EXPECT_NEAR(d.GetSlopeDistance(true), 99.971, 1e-9);
    EXPECT_EQ(d.GetSlopeDistanceText(true), "99.9710");
    d.ReplyValues[2] = "12.3456789";
    d.SetDistanceCorrections(0, 0);
    EXPECT_EQ(d.GetSlopeDistanceText(false), "12.3457");
}

TEST_F(Offline, AMissingDistanceStaysZeroWhateverTheCorrections)
{
    d.SetDistanceCorrections(30, 0);
    d.ReplyValues = {"1", "2"};
    EXPECT_EQ(d.GetSlopeDistance(true), 0.0);
    EXPECT_EQ(d.GetSlopeDistanceText(true), "");
    for (const std::string v : {"", "0", "x", "-1.5"}) {
        d.ReplyValues = {"1", "2", v};
        EXPECT_LE(d.GetSlopeDistance(true), 0.0) << v;  // a distance poll never succeeds on it
    }
}

TEST_F(Offline, HandInputOfADirectionAsksUntilItIsValid)
{
    d.ReplyValues = {"a", "b", "c"};
    dialogs.input("12.6000").input("abc").input("12.3000");
    EXPECT_TRUE(d.AskHz());
    ASSERT_EQ(d.ReplyValues.size(), 1u);  // cleared first
    EXPECT_EQ(d.ReplyValues[0], FloatToStrFmt(12.5 * 3.141592653589793 / 180.0, 12, 10));
    const auto asked = dialogs.asked();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].caption, "手工测量");
    EXPECT_EQ(asked[0].text, "请输入方向值(d.ms)");
}

TEST_F(Offline, ACancelledFirstBoxGivesZero)
{
    dialogs.cancelInput();
    EXPECT_FALSE(d.AskHz());
    EXPECT_EQ(d.ReplyValues, std::vector<std::string>{"0.0000000000"});
    dialogs.cancelInput();
    EXPECT_FALSE(d.AskV(2));
    EXPECT_EQ(d.ReplyValues[1], "0.0000000000");
}

TEST_F(Offline, ZenithInputIsCheckedAgainstTheFace)
{
    // Face 2 is face left (at most 180), face 1 face right (at least 180), 0 any.
    struct Case {
        std::uint8_t face;
        std::vector<std::string> typed;
        std::string accepted;
    } cases[] = {
        {2, {"270.0000", "90.0000"}, "90.0000"},
        {1, {"90.0000", "270.0000"}, "270.0000"},
        {0, {"270.0000"}, "270.0000"},
        {2, {"180.0000"}, "180.0000"},
    };
    for (const auto& c : cases) {
        d.ReplyValues.clear();
        for (const auto& t : c.typed)
            dialogs.input(t);
        EXPECT_TRUE(d.AskV(c.face));
        ASSERT_EQ(d.ReplyValues.size(), 2u);
        EXPECT_EQ(d.ReplyValues[0], "");
        EXPECT_EQ(d.ReplyValues[1], FloatToStrFmt(DmsTextToRad(c.accepted), 12, 10));
        EXPECT_EQ(dialogs.remaining(), 0u);
    }
}

TEST_F(Offline, ANegativeSlopeDistanceIsAskedAgainAndTheTextKeptAsTyped)
{
    d.ReplyValues = {"h"};
    dialogs.input("-5").input("12.3450");
    EXPECT_TRUE(d.AskSlopeDistance());
    EXPECT_EQ(d.ReplyValues, (std::vector<std::string>{"h", "", "12.3450"}));
    EXPECT_EQ(dialogs.asked()[0].text, "请输入斜距(m)");
}

TEST_F(Offline, ManualModeMeasuresByAsking)
{
    d.MeasureMode = 0;
    dialogs.input("10.3000").input("90.0000").input("55.5");
    d.MeasureAnglesOrAsk();
    EXPECT_TRUE(d.MeasureDistanceOrAsk());
    EXPECT_EQ(FloatToStrFmt(d.GetHz(), 12, 4), "10.3000");
    EXPECT_EQ(FloatToStrFmt(d.GetV(), 12, 4), "90.0000");
    EXPECT_EQ(d.GetSlopeDistanceText(false), "55.5000");
}

TEST(Atmosphere, EqualWeatherKeepsTheDistanceExactly)
{
    EXPECT_EQ(CorrectDistanceForAtmosphere(3891, 20, 1013.25f, 1234.56789, 20, 1013.25f), 1234.56789);
    // Compared as the instrument stores them: in single precision.
    EXPECT_EQ(CorrectDistanceForAtmosphere(3891, 20.0f, 1000.0f, 500.0, static_cast<float>(20.00000001),
                                           static_cast<float>(1000.00000001)),
              500.0);
}

// A set of typed readings, or one kept before the instrument gave its weather, stores
// 0 °C and 0 hPa: there is no weather to re-reduce from, so the distance stays as taken.
// So does a set line of another program or a hand edit whose weather no air has.
TEST(Atmosphere, SetWeatherNoAirHasKeepsTheDistance)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float t1, p1;
    } noAir[] = {{0, 0},       {0, -1},        {18.5f, 1700},   {18.5f, 99999},  {-273.16f, 1008.25f},
                 {18.5f, 299.99f}, {18.5f, 1600.01f}, {-60.01f, 1008.25f}, {70.01f, 1008.25f},
                 {18.5f, nan}, {nan, 1008.25f}};
    for (const auto& w : noAir)
        EXPECT_EQ(CorrectDistanceForAtmosphere(3891, w.t1, w.p1, 120.4387, 12, 1013), 120.4387)
            << w.t1 << " " << w.p1;
    // 0 °C is weather, and so are the air's bounds.
    EXPECT_GT(CorrectDistanceForAtmosphere(3891, 0, 1013, 100.0, 12, 1013), 100.0);
    for (const auto& w : {std::pair{-60.0f, 300.0f}, std::pair{70.0f, 1600.0f}})
        EXPECT_NE(CorrectDistanceForAtmosphere(3891, w.first, w.second, 120.4387, 12, 1013), 120.4387)
            << w.first << " " << w.second;
}

// A target weather no air has (a weather box left blank or mistyped) is no weather either:
// the distance is not carried toward it. The air's bounds are weather.
TEST(Atmosphere, TargetWeatherNoAirHasKeepsTheDistance)
{
    const struct {
        float t2, p2;
    } noAir[] = {{12, 0}, {0, 0}, {12, 99999}, {12, 299.99f}, {12, 1600.01f}, {-273.16f, 1013}, {200, 1013},
                 {12, std::numeric_limits<float>::quiet_NaN()}};
    for (const auto& w : noAir)
        EXPECT_EQ(CorrectDistanceForAtmosphere(3891, 18.5f, 1008.25f, 120.4387, w.t2, w.p2), 120.4387)
            << w.t2 << " " << w.p2;
    for (const auto& w : {std::pair{-60.0f, 300.0f}, std::pair{70.0f, 1600.0f}})
        EXPECT_NE(CorrectDistanceForAtmosphere(3891, 18.5f, 1008.25f, 120.4387, w.first, w.second), 120.4387);
}

TEST(Atmosphere, LowerPressureAtTheTargetLengthensTheDistance)
{
    const double d = CorrectDistanceForAtmosphere(3891, 20, 1013.25f, 1000.0, 20, 1000.0f);
    EXPECT_NEAR((d - 1000.0) * 1000.0, 3.603, 0.0005);  // mm per km, +3.603 ppm
    const double back = CorrectDistanceForAtmosphere(3891, 20, 1000.0f, 1000.0, 20, 1013.25f);
    EXPECT_NEAR(back - 1000.0, -(d - 1000.0), 1e-12);
}

// ---- one operation at a time

class Guard : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(peer.ok());
        std::string error;
        driver.OpenPort(error, peer.slavePath(), 19200, 8, 0, 0);
        ASSERT_EQ(error, "");
    }
    SystemClock clock;
    ScriptedDialogs dialogs;
    PtyPeer peer;
    TTestDriver driver{clock, dialogs, 10};  // no reply here is overdue, however slow the machine
};

TEST_F(Guard, ASecondThreadIsRefusedWhileAnOperationRuns)
{
    std::promise<void> started;
    peer.setResponder([&](const std::string& r) {
        if (r == "SLOW") {
            started.set_value();
            return PeerAction::DelayedReply(300, "0,slow");
        }
        return PeerAction::Reply("0,fast");
    });
    auto slow = std::async(std::launch::async, [&] { return driver.Request("SLOW"); });
    started.get_future().wait();
    EXPECT_TRUE(driver.InUse());
    EXPECT_EQ(driver.Request("FAST"), -1);
    EXPECT_FALSE(driver.MeasureDistanceOrAsk());
    EXPECT_FALSE(driver.Disconnect());
    EXPECT_EQ(slow.get(), 0);
    EXPECT_EQ(driver.ReplyValues, std::vector<std::string>{"slow"});
    EXPECT_FALSE(driver.InUse());
    EXPECT_EQ(driver.Request("FAST"), 0);
    EXPECT_EQ(peer.requests(), (std::vector<std::string>{"SLOW", "FAST"}));
}

// A modal box runs an event loop: a click there may start a second operation on the very
// thread that is waiting for the answer.
class ReentrantDialogs : public ScriptedDialogs {
public:
    int ask(const std::string& caption, const std::string& text, DlgType type, DlgButtons buttons) override
    {
        if (driver)
            nestedResult = driver->Request("NESTED");
        return ScriptedDialogs::ask(caption, text, type, buttons);
    }
    TTestDriver* driver = nullptr;
    int nestedResult = 99;
};

TEST(GuardReentry, AnOperationStartedFromAQuestionIsRefused)
{
    PtyPeer peer;
    ASSERT_TRUE(peer.ok());
    SystemClock clock;
    ReentrantDialogs dialogs;
    TTestDriver driver(clock, dialogs, 0);
    std::string error;
    driver.OpenPort(error, peer.slavePath(), 19200, 8, 0, 0);
    ASSERT_EQ(error, "");
    dialogs.driver = &driver;
    dialogs.answer(DlgNo);
    EXPECT_EQ(driver.Request("OUTER"), 65535);
    EXPECT_EQ(dialogs.nestedResult, -1);
    ASSERT_TRUE(peer.waitForRequests(1, 1000));
    EXPECT_EQ(peer.requests(), std::vector<std::string>{"OUTER"});
}

TEST_F(Guard, OperationsNestedInOneOperationPass)
{
    peer.setResponder([](const std::string& r) { return PeerAction::Reply("0," + r); });
    TTheodoliteServer::TDriverOperation op(driver);
    ASSERT_TRUE(op);
    EXPECT_EQ(driver.Request("ONE"), 0);
    EXPECT_EQ(driver.Request("TWO"), 0);
    EXPECT_EQ(driver.ReplyValues, std::vector<std::string>{"TWO"});
    std::thread other([&] { EXPECT_EQ(driver.Request("OTHER"), -1); });
    other.join();
}

}  // namespace
