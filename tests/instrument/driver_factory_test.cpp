// The driver factory and its model tables, and the offline driver.

#include <gtest/gtest.h>

#include "instrument/driver_factory.h"
#include "platform/clock.h"
#include "tests/instrument/test_driver.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/sim/pty_peer.h"
#include "tests/support/test_clocks.h"

#include <chrono>

namespace {

using sim::PeerAction;
using sim::PtyPeer;

// A pseudo-terminal peer stands in for the instrument line. It answers "ID" with
// "0,SN-FROM-INSTRUMENT" and stays silent on anything else. Every catalog slot gets a recording
// maker, so a test can see which family was picked and with which arguments.
class Factory : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(peer.ok());
        peer.setPace(&clock);
        peer.setResponder([](const std::string& r) {
            return r == "ID" ? PeerAction::Reply("0,SN-FROM-INSTRUMENT") : PeerAction::Silence();
        });
        // Setting a slot to nullptr, as a later test does, makes that family unsupported.
        catalog.tps1000 = Maker("tps1000");
        catalog.tps1200 = Maker("tps1200");
        catalog.set = Maker("set");
        // The factory opens the peer's slave end as a real serial line. Baud 19200 is accepted
        // there, while 56000 is refused later.
        port.portName = peer.slavePath();
        port.baud = 19200;
        port.replyTimeoutS = 2;
        // These values are expected back on the driver. The configured serial number stays
        // whenever no identity reply is read.
        settings.brand = "Leica";
        settings.serialNumber = "24450";
        settings.prismConstantMm = -30;
        settings.ppm = 10;
        settings.measureMode = 2;
    }

    // Each call of the returned maker appends a Made record and then builds a TTestDriver from the
    // services' clock and dialogs. The family name is stored on it, and it is handed back as the
    // base driver type.
    TDriverMaker Maker(const std::string& family)
    {
        return [this, family](const std::string& model, bool motorised, int timeout, const TDriverServices& s) {
            made.push_back({family, model, motorised, timeout});
            auto d = std::make_unique<TTestDriver>(*s.clock, *s.dialogs, timeout, model, motorised);
            d->family = family;
            return std::unique_ptr<TTheodoliteServer>(std::move(d));
        };
    }

    // Gives null when there is no driver or the driver is not a TTestDriver.
    TTestDriver* Created() { return dynamic_cast<TTestDriver*>(driver.get()); }

    struct Made {
        std::string family, model;
        bool motorised;
        int timeout;
    };

    SkipClock clock;  // paces the peer: the identity's reply is never overdue
    ScriptedDialogs dialogs;
    // services points at clock and dialogs. Members initialise in declaration order, so both must
    // be declared above it.
    TDriverServices services{&clock, &dialogs};
    PtyPeer peer;
    TDriverCatalog catalog;
    TInstrumentSettings settings;
    TPortSettings port;
    std::unique_ptr<TTheodoliteServer> driver;
    std::vector<Made> made;
    // The initial "unset" shows that the factory wrote the error, even when it writes "".
    std::string error = "unset";
};

// Spaces and tabs are trimmed before the maker sees the model, and families are found without
// letter case. The maker's timeout is the port's replyTimeoutS of 2. Mode 2 from the settings
// passes through for motorised models, while the set family gets 1. No dialog is raised for a
// known model.
TEST_F(Factory, ModelsAreTrimmedAndFoundWithoutLetterCase)
{
    struct Case {
        std::string model, family, trimmed;
        bool motorised;
        int mode;
    } cases[] = {
        {"  tca2003 ", "tps1000", "tca2003", true, 2},
        {"TCRA1102", "tps1000", "TCRA1102", true, 2},
        {"TS30", "tps1200", "TS30", true, 2},
        {"tca1201\t", "tps1200", "tca1201", true, 2},
        {"set1x", "set", "set1x", false, 1},   // SET is always in mode 1
        {"SET2C", "set", "SET2C", false, 1},
    };
    for (const auto& c : cases) {
        // Cleared each round so that the size check counts only this call's maker use.
        made.clear();
        settings.model = c.model;
        CreateInstrumentDriver(error, driver, settings, port, services, catalog);
        ASSERT_EQ(made.size(), 1u) << c.model;
        EXPECT_EQ(made[0].family, c.family) << c.model;
        EXPECT_EQ(made[0].model, c.trimmed) << c.model;
        EXPECT_EQ(made[0].motorised, c.motorised) << c.model;
        EXPECT_EQ(made[0].timeout, 2);
        ASSERT_NE(Created(), nullptr);
        EXPECT_EQ(Created()->MeasureMode, c.mode) << c.model;
        EXPECT_EQ(error, "") << c.model;
        EXPECT_TRUE(driver->Connected);
        EXPECT_EQ(driver->Model, c.model);  // the settings' text, as configured
    }
    EXPECT_EQ(dialogs.askedCount(), 0u);
}

// Mode 0 from the settings passes through unchanged. The identity is read once, and the serial
// number from the reply replaces the configured "24450".
TEST_F(Factory, AConnectedDriverTakesTheSettingsAndReadsTheInstrumentsIdentity)
{
    settings.model = "TCA2003";
    settings.measureMode = 0;
    CreateInstrumentDriver(error, driver, settings, port, services, catalog);
    ASSERT_NE(Created(), nullptr);
    EXPECT_EQ(error, "");
    EXPECT_EQ(driver->Brand, "Leica");
    EXPECT_EQ(driver->MeasureMode, 0);
    EXPECT_EQ(driver->PrismConstantMm, -30);
    EXPECT_EQ(driver->Ppm, 10);
    EXPECT_EQ(driver->ReplyTimeoutS, 2);
    EXPECT_EQ(Created()->identityReads, 1);
    EXPECT_EQ(driver->SerialNumber, "SN-FROM-INSTRUMENT");
    EXPECT_TRUE(driver->Answered);
    // The GeoCOM start-up requests go out before the port opens, so only the identity
    // request reaches the line.
    EXPECT_EQ(peer.requests(), std::vector<std::string>{"ID"});
}

// A reply without a usable serial number leaves the driver connected but not Answered, and the
// configured serial number stays.
TEST_F(Factory, AnIdentityRequestWithoutAUsableReplyKeepsTheDriverButNotAnswered)
{
    peer.setResponder([](const std::string&) { return PeerAction::Reply("1284,"); });
    settings.model = "TS30";
    CreateInstrumentDriver(error, driver, settings, port, services, catalog);
    ASSERT_NE(Created(), nullptr);
    EXPECT_EQ(error, "");
    EXPECT_TRUE(driver->Connected);  // an instrument switched on later still answers
    EXPECT_FALSE(driver->Answered);
    EXPECT_EQ(driver->SerialNumber, "24450");  // the configured one, nothing was read
}

// When the port cannot be opened, a driver is still made, the error names the port, and no
// identity is read. The second call opens the line but is refused on the baud setting, and the
// driver stays unconnected.
TEST_F(Factory, APortThatWillNotOpenLeavesAnUnconnectedDriver)
{
    settings.model = "TS15";
    port.portName = "/dev/rondavo-no-such-line";
    CreateInstrumentDriver(error, driver, settings, port, services, catalog);
    ASSERT_NE(Created(), nullptr);
    EXPECT_EQ(error, "Open Port /dev/rondavo-no-such-line Error!");
    EXPECT_FALSE(driver->Connected);
    EXPECT_FALSE(driver->Answered);
    EXPECT_EQ(Created()->identityReads, 0);
    EXPECT_EQ(driver->SerialNumber, "24450");

    port.portName = peer.slavePath();
    port.baud = 56000;
    CreateInstrumentDriver(error, driver, settings, port, services, catalog);
    EXPECT_EQ(error, "SetCommState Error!");
    ASSERT_NE(driver, nullptr);
    EXPECT_FALSE(driver->Connected);
}

// The model is trimmed before the unknown-model notice, which carries the message and the model
// separated by "\r". No maker runs and no driver is kept.
TEST_F(Factory, AnUnknownModelGivesTheNoticeAndNoDriver)
{
    settings.model = " TC1800 ";
    dialogs.acknowledge(std::string("不支持该仪器类型！\rTC1800"));
    CreateInstrumentDriver(error, driver, settings, port, services, catalog);
    EXPECT_EQ(error, "连接仪器失败!");
    EXPECT_EQ(driver, nullptr);
    EXPECT_TRUE(made.empty());
}

// A family slot that holds no maker ends exactly as an unknown model does, with a notice, the same
// error and no driver.
TEST_F(Factory, AFamilyWithoutADriverCountsAsUnsupported)
{
    catalog.set = nullptr;
    settings.model = "SET2C";
    dialogs.acknowledge();
    CreateInstrumentDriver(error, driver, settings, port, services, catalog);
    EXPECT_EQ(error, "连接仪器失败!");
    EXPECT_EQ(driver, nullptr);
}

// Both for a valid next model and for an unknown one, the previous driver must be disconnected
// before it is destroyed. onDestroy records Connected at that moment. After the unknown model no
// driver is left.
TEST_F(Factory, TheOldDriverIsDisconnectedAndFreedInEveryCase)
{
    settings.model = "TCA2003";
    for (const char* next : {"TS30", "nonsense"}) {
        CreateInstrumentDriver(error, driver, settings, port, services, catalog);
        ASSERT_NE(Created(), nullptr);
        ASSERT_TRUE(driver->Connected);
        bool freed = false, connectedAtFree = true;
        Created()->onDestroy = [&](TTestDriver& d) {
            freed = true;
            connectedAtFree = d.Connected;
        };
        TInstrumentSettings other = settings;
        other.model = next;
        // Only the unknown model raises a notice, so only that round queues an acknowledgement.
        if (std::string(next) == "nonsense")
            dialogs.acknowledge();
        CreateInstrumentDriver(error, driver, other, port, services, catalog);
        EXPECT_TRUE(freed) << next;
        EXPECT_FALSE(connectedAtFree) << next;
    }
    EXPECT_EQ(driver, nullptr);
}

// The model lists and the maker table keep this exact order.
TEST(ModelLists, HoldTheTablesInOrder)
{
    EXPECT_EQ(LeicaModelList(), (TarrString{"TCA2003", "TCRA1102", "TCA1201", "TS15", "TS30", "TS50"}));
    EXPECT_EQ(SokkiaModelList(), (TarrString{"SET2C", "SET1X"}));
    EXPECT_EQ(InstrumentMakers, (TarrString{"Leica", "Sokkia"}));
}

// A base driver with no port: every instrument call returns false, 0 or an empty text at once, and
// inputs such as the atmosphere pair come back unchanged. SetAtmosphere is the one call that
// reports success.
TEST(OfflineDriver, EveryInstrumentOperationIsNeutralAndSendsNothing)
{
    SystemClock clock;
    ScriptedDialogs dialogs;
    TTheodoliteServer d("", false, 3, TDriverServices{&clock, &dialogs});
    EXPECT_EQ(d.Brand, "");
    EXPECT_EQ(d.MeasureMode, 0);
    EXPECT_EQ(d.ReplyTimeoutS, 3);
    EXPECT_EQ(d.AtmosA, 280.0);
    EXPECT_EQ(d.AtmosB, 3876.0);
    EXPECT_TRUE(d.ExpectReply);
    EXPECT_EQ(d.CommandPrefix, "\n");
    EXPECT_EQ(d.CommandTerminator, "\r\n");
    EXPECT_EQ(d.ReplyTerminator, "\r\n");

    d.ReplyValues = {"0.5", "1.5", "10"};
    // The reply timeout is 3 s, so finishing the whole run under 200 ms shows that no call waited
    // for a reply.
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(d.MeasureAngles());
    EXPECT_FALSE(d.MeasureDistance(1));
    EXPECT_FALSE(d.MeasureDistanceAndAngles(true, true, "1"));
    EXPECT_FALSE(d.MeasureCoordinates());
    EXPECT_EQ(d.QuickSlopeDistance(), 0.0);
    EXPECT_FALSE(d.IsFaceLeft());
    EXPECT_FALSE(d.GetAtrEnabled());
    EXPECT_FALSE(d.SwitchPower(true));
    EXPECT_FALSE(d.TurnTo(1, 1, 1));
    EXPECT_FALSE(d.FineAim(0.08, 0.08));
    EXPECT_FALSE(d.SearchTarget());
    EXPECT_FALSE(d.ChangeFace());
    EXPECT_EQ(d.ResultText(0), "");
    EXPECT_FALSE(d.SetOrientation(1));
    EXPECT_EQ(d.GetStation().x, 0.0);
    EXPECT_FALSE(d.SetStation(coor_3{1, 2, 3}, 1.5));
    EXPECT_EQ(d.GetReflectorHeight(), 0.0);
    EXPECT_FALSE(d.SetReflectorHeight(1));
    EXPECT_FALSE(d.SetInstrumentHeight(1));
    EXPECT_EQ(d.GetInstrumentHeight(), 0.0);
    coor_2 tp{12, 1000};
    d.GetAtmosphere(tp);
    EXPECT_EQ(tp.x, 12);
    EXPECT_EQ(tp.y, 1000);
    d.SetFace(true);
    d.SetAtrEnabled(true);
    d.SetStakeoutPoint("P", coor_3{});
    EXPECT_TRUE(d.SetAtmosphere(20, 1013));  // no instrument to refuse it
    d.ReadIdentity(false);
    d.Command = "X";
    EXPECT_EQ(d.Transact(500, 0, CaptionReceive), -1);  // no port: nothing sent, no wait
    d.SendGeoComDefaults();
    EXPECT_TRUE(d.ExpectReply);
    // With MeasureMode 1 the asking variants still return false. The dialog count checked at the
    // end stays 0, so they raise nothing.
    d.MeasureMode = 1;
    EXPECT_FALSE(d.MeasureAnglesOrAsk());
    EXPECT_FALSE(d.MeasureDistanceOrAsk());
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(200));
    // ReplyValues set before the calls must survive them untouched, since no reply was parsed.
    EXPECT_EQ(d.ReplyValues, (std::vector<std::string>{"0.5", "1.5", "10"}));
    EXPECT_EQ(dialogs.askedCount(), 0u);
}

// MeasureMode starts at 1 with a motor and at 0 without. SetAutoMode(true) adds one, giving 0 or 1
// without a motor and 1 or 2 with one.
TEST(OfflineDriver, SetAutoModeDependsOnTheMotor)
{
    SystemClock clock;
    ScriptedDialogs dialogs;
    for (bool motorised : {false, true})
        for (bool automatic : {false, true}) {
            TTheodoliteServer d("", motorised, 3, TDriverServices{&clock, &dialogs});
            EXPECT_EQ(d.MeasureMode, motorised ? 1 : 0);
            d.SetAutoMode(automatic);
            EXPECT_EQ(d.MeasureMode, (motorised ? 1 : 0) + (automatic ? 1 : 0));
        }
}

}  // namespace
