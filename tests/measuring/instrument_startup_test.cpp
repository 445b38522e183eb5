// The instrument at start-up and on connecting from the main window: the offline driver
// from instParam.txt or the built-in lines, strict whole numbers, the prism lists.

#include <fstream>

#include <gtest/gtest.h>

#include "foundation/field_split.h"
#include "measuring/instrument_startup.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_clocks.h"

using namespace rondavo;

namespace {

void WriteParams(const TempDir& dir, const std::string& portLine, const std::string& instrumentLine,
                 const std::string& prismLines)
{
    std::ofstream(dir.file("instParam.txt"), std::ios::binary)
        << "1.3.1\r\n仪器通信与棱镜参数:\r\n" << portLine << "\r\n" << instrumentLine << "\r\n" << prismLines;
}

struct Fixture {
    ManualClock clock;
    ScriptedDialogs dialogs;
    TDriverServices services{&clock, &dialogs};
    TInstrumentState instrument;
};

}  // namespace

TEST(InstrumentStartup, OfflineDriverFromTheFile)
{
    TempDir dir;
    WriteParams(dir, "COM3,9600,7,2,2,300", "Sokkia,SET2C,SN 77,1,-30,12.5,200,0", "1,,,\r\n");
    Fixture f;
    const TConnectOutcome r = ConnectInstrument(f.instrument, dir.path(), false, f.services, TDriverCatalog{});
    ASSERT_TRUE(r.parsed) << r.error;
    EXPECT_FALSE(r.connectAttempted);
    ASSERT_TRUE(f.instrument.CurrentDriver);
    const TTheodoliteServer& d = *f.instrument.CurrentDriver;
    EXPECT_EQ(d.Brand, "Sokkia");
    EXPECT_EQ(d.Model, "SET2C");
    EXPECT_EQ(d.SerialNumber, "SN 77");
    EXPECT_EQ(d.MeasureMode, 1);
    EXPECT_EQ(d.PrismConstantMm, -30.0);
    EXPECT_EQ(d.Ppm, 12.5);
    // Times below their minimums are raised; the face change is half the full turn.
    EXPECT_EQ(d.DistanceWaitMs, 500);
    EXPECT_EQ(d.FullTurnTimeMs, 1000);
    EXPECT_EQ(d.FaceChangeTimeMs, 500);
    EXPECT_FALSE(d.Connected);
    EXPECT_FALSE(d.Motorised);
    EXPECT_EQ(d.ReplyTimeoutS, 3);

    TInstParamSettings s;
    std::string error;
    ASSERT_TRUE(ParseInstParamSettings({"", "", "COM3,9600,7,2,2,300"}, s, error));
    EXPECT_EQ(s.port.portName, "COM3");
    EXPECT_EQ(s.port.baud, 9600);
    EXPECT_EQ(s.port.byteSize, 7);
    EXPECT_EQ(s.port.parity, 2);
    EXPECT_EQ(s.port.stopBits, 0);        // one stop bit whatever the file says
    EXPECT_EQ(s.port.replyTimeoutS, 255);  // 300 s does not fit the byte
}

TEST(InstrumentStartup, BuiltInLinesWhenTheFileIsMissing)
{
    TempDir dir;
    Fixture f;
    const TConnectOutcome r = ConnectInstrument(f.instrument, dir.path(), false, f.services, TDriverCatalog{});
    ASSERT_TRUE(r.parsed);
    const TTheodoliteServer& d = *f.instrument.CurrentDriver;
    EXPECT_EQ(d.Brand, "Leica");
    EXPECT_EQ(d.Model, "TCA2003");
    EXPECT_EQ(d.SerialNumber, "24450");
    EXPECT_EQ(d.MeasureMode, 2);
    EXPECT_EQ(d.DistanceWaitMs, 3000);
    EXPECT_EQ(d.FullTurnTimeMs, 1000);
    EXPECT_FALSE(LoadStartupPrismList(f.instrument, dir.path()));
    EXPECT_TRUE(f.instrument.PrismNames.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.file("instParam.txt")));
}

TEST(InstrumentStartup, PortNumbersMustBeWholeNumbers)
{
    for (const char* port : {"COM2,115200x,8,0,1,5", "COM2,115200,8.0,0,1,5", "COM2,115200,8,0,1,"}) {
        TempDir dir;
        WriteParams(dir, port, "Leica,TCA2003,1,2,0,0,3000,1000", "");
        Fixture f;
        f.instrument.CurrentDriver = std::make_unique<TTheodoliteServer>("old", false, 3, f.services);
        TTheodoliteServer* old = f.instrument.CurrentDriver.get();
        const TConnectOutcome r = ConnectInstrument(f.instrument, dir.path(), true, f.services, TDriverCatalog{});
        EXPECT_FALSE(r.parsed) << port;
        EXPECT_NE(r.error.find("is not a valid integer value"), std::string::npos);
        // Nothing is created or replaced.
        EXPECT_EQ(f.instrument.CurrentDriver.get(), old);
    }
}

TEST(InstrumentStartup, DistanceConstantsMustBeNumbers)
{
    const struct {
        const char* instrumentLine;
        const char* notice;  // empty: taken
    } cases[] = {
        {"Leica,TS30,1,2,-17.5a,0,3000,1000", PrismConstantNotNumber},
        {"Leica,TS30,1,2,1,5,0,3000,1000", ""},  // the comma splits: constant 1, ppm 5
        {"Leica,TS30,1,2,abc,0,3000,1000", PrismConstantNotNumber},
        {"Leica,TS30,1,2,-17.5,2ppm,3000,1000", PpmNotNumber},
        {"Leica,TS30,1,2,-17.5,,3000,1000", ""},
        {"Leica,TS30,1,2,,,3000,1000", ""},
    };
    for (const auto& c : cases) {
        for (const bool connect : {false, true}) {
            // A taken line connecting would go on to the factory, which this test has none of.
            if (connect && std::string(c.notice).empty()) continue;
            TempDir dir;
            WriteParams(dir, "COM2,115200,8,0,1,5", c.instrumentLine, "");
            Fixture f;
            f.instrument.CurrentDriver = std::make_unique<TTheodoliteServer>("old", false, 3, f.services);
            TTheodoliteServer* old = f.instrument.CurrentDriver.get();
            const TConnectOutcome r =
                ConnectInstrument(f.instrument, dir.path(), connect, f.services, TDriverCatalog{});
            SCOPED_TRACE(std::string(c.instrumentLine) + (connect ? " connect" : " offline"));
            EXPECT_EQ(r.parsed, std::string(c.notice).empty());
            EXPECT_EQ(r.error.substr(0, std::string(c.notice).size()), c.notice);
            if (!r.parsed) {
                EXPECT_EQ(f.instrument.CurrentDriver.get(), old);
            }
        }
    }
    TempDir dir;
    WriteParams(dir, "COM2,115200,8,0,1,5", "Leica,TS30,1,2,-17.5,3,3000,1000", "");
    Fixture f;
    ASSERT_TRUE(ConnectInstrument(f.instrument, dir.path(), false, f.services, TDriverCatalog{}).parsed);
    EXPECT_EQ(f.instrument.CurrentDriver->PrismConstantMm, -17.5);
    EXPECT_EQ(f.instrument.CurrentDriver->Ppm, 3.0);
}

TEST(InstrumentStartup, StartupPrismListSkipsEmptyLinesConnectingDoesNot)
{
    TempDir dir;
    WriteParams(dir, "/dev/null-no-such-port,9600,8,0,1,1", "Leica,NOSUCH,1,2,0,0,3000,1000",
                "1,,,\r\n  \r\nB 2,-30,1.5,\r\n");
    Fixture f;
    ASSERT_TRUE(LoadStartupPrismList(f.instrument, dir.path()));
    EXPECT_EQ(f.instrument.PrismNames, (std::vector<std::string>{"1", "B 2"}));
    ASSERT_EQ(f.instrument.PrismCorrections.size(), 2u);
    EXPECT_EQ(f.instrument.PrismCorrections[1].x, -30.0);
    EXPECT_EQ(f.instrument.PrismCorrections[1].y, 1.5);

    // A model no driver serves: the factory's notice, no driver, "未连接"; the prism list is
    // rebuilt from every prism line, the blank one too, and twice gives no duplicates.
    for (int round = 0; round < 2; ++round) {
        f.dialogs.acknowledge("不支持该仪器类型！\rNOSUCH");
        const TConnectOutcome r = ConnectInstrument(f.instrument, dir.path(), true, f.services, TDriverCatalog{});
        ASSERT_TRUE(r.parsed);
        EXPECT_TRUE(r.connectAttempted);
        EXPECT_FALSE(r.connected);
        EXPECT_EQ(r.label, "未连接");
        EXPECT_EQ(r.error, "连接仪器失败!");
        EXPECT_FALSE(f.instrument.CurrentDriver);
        EXPECT_EQ(f.instrument.PrismNames, (std::vector<std::string>{"1", "", "B 2"}));
        EXPECT_EQ(f.instrument.PrismCorrections.size(), 3u);
    }
}

// A prism row of letters (an older build wrote the rows as typed, or a hand edit) is refused
// at start-up and at connecting with the instrument window's notice, naming the row as the
// window's table shows it; the list stays empty at start-up and as it was at connecting,
// the driver too, and the file is kept as it is.
TEST(InstrumentStartup, APrismRowThatHoldsLettersIsRefused)
{
    const struct {
        const char* prismLines;
        const char* notice;  // empty: taken
    } cases[] = {
        {"1,0,0,0\r\n2,abc,1.5a,0\r\n", "棱镜表第2行纵向改正数必须是数字!"},
        {"1,0,0,0\r\n2,-30,1.5a,0\r\n", "棱镜表第2行横向改正数必须是数字!"},
        {"1,0,0,0\r\n2,-30,1.5,x\r\n", "棱镜表第2行竖向改正数必须是数字!"},
        {"1,0,0,0\r\n\r\nB3,abc\r\n", "棱镜表第3行纵向改正数必须是数字!"},  // the blank line is row 2
        {"1,0,0,0\r\n2,-30,1.5,\r\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prismLines);
        const bool refused = std::string(c.notice) != "";
        TempDir dir;
        WriteParams(dir, "/dev/null-no-such-port,9600,8,0,1,1", "Leica,NOSUCH,1,2,0,0,3000,1000", c.prismLines);
        const std::vector<std::string> file = LoadListIfExists(dir.file("instParam.txt"));

        Fixture f;
        f.instrument.PrismNames = {"old"};
        f.instrument.PrismCorrections = {{1, 2, 3}};
        const TStartupPrisms startup = LoadStartupPrismList(f.instrument, dir.path());
        EXPECT_EQ(startup.refusal, c.notice);
        EXPECT_EQ(static_cast<bool>(startup), !refused);
        EXPECT_EQ(f.instrument.PrismNames.size(), refused ? 0u : 2u);
        EXPECT_EQ(f.instrument.PrismCorrections.size(), refused ? 0u : 2u);
        // The start-up's offline driver takes no prisms: made all the same.
        EXPECT_TRUE(ConnectInstrument(f.instrument, dir.path(), false, f.services, TDriverCatalog{}).parsed);
        if (!refused) continue;

        f.instrument.PrismNames = {"old"};
        f.instrument.PrismCorrections = {{1, 2, 3}};
        TTheodoliteServer* old = f.instrument.CurrentDriver.get();
        const TConnectOutcome r = ConnectInstrument(f.instrument, dir.path(), true, f.services, TDriverCatalog{});
        EXPECT_FALSE(r.parsed);
        EXPECT_FALSE(r.connectAttempted);
        EXPECT_EQ(r.error, c.notice);
        EXPECT_EQ(f.instrument.CurrentDriver.get(), old);
        EXPECT_EQ(f.instrument.PrismNames, (std::vector<std::string>{"old"}));
        ASSERT_EQ(f.instrument.PrismCorrections.size(), 1u);
        EXPECT_EQ(f.instrument.PrismCorrections[0].x, 1.0);
        EXPECT_EQ(LoadListIfExists(dir.file("instParam.txt")), file);
    }
}

// A parity, mode or wait of letters (a hand edit, a damaged card) once made parity none, the
// manual-input mode or the shortest waits with no word. The file is now refused at start-up
// and at connecting with a notice naming it and its line: no driver is made or replaced, and
// the file stays as it is. A blank field still reads as it always did.
TEST(InstrumentStartup, AParityModeOrWaitOfLettersIsRefused)
{
    const struct {
        const char* portLine;
        const char* instrumentLine;
        const char* notice;  // empty: taken
    } cases[] = {
        {"COM2,115200,8,odd,1,5", "Leica,TS30,1,2,0,0,3000,1000", "instParam.txt第3行校验必须是0到2的整数!"},
        {"COM2,115200,8,0,1,5", "Leica,TS30,1,auto,0,0,3000,1000", "instParam.txt第4行测量模式必须是0到2的整数!"},
        {"COM2,115200,8,0,1,5", "Leica,TS30,1,5,0,0,3000,1000", "instParam.txt第4行测量模式必须是0到2的整数!"},
        {"COM2,115200,8,0,1,5", "Leica,TS30,1,2,0,0,3s,1000", "instParam.txt第4行测距等待时间必须是整数!"},
        {"COM2,115200,8,0,1,5", "Leica,TS30,1,2,0,0,3000,abc", "instParam.txt第4行旋转一周时间必须是整数!"},
        {"COM2,115200,8,,1,5", "Leica,TS30,1,,0,0,,", ""},
    };
    for (const auto& c : cases) {
        for (const bool connect : {false, true}) {
            if (connect && std::string(c.notice).empty()) continue;
            SCOPED_TRACE(std::string(c.portLine) + " / " + c.instrumentLine + (connect ? " connect" : ""));
            TempDir dir;
            WriteParams(dir, c.portLine, c.instrumentLine, "1,0,0,0\r\n");
            const std::vector<std::string> file = LoadListIfExists(dir.file("instParam.txt"));
            Fixture f;
            f.instrument.CurrentDriver = std::make_unique<TTheodoliteServer>("old", false, 3, f.services);
            f.instrument.PrismNames = {"old"};
            TTheodoliteServer* old = f.instrument.CurrentDriver.get();
            const TConnectOutcome r =
                ConnectInstrument(f.instrument, dir.path(), connect, f.services, TDriverCatalog{});
            EXPECT_EQ(r.error, c.notice);
            EXPECT_EQ(r.parsed, std::string(c.notice).empty());
            if (r.parsed) {
                // Blank reads as before: parity none, the manual-input mode, the minimum waits.
                ASSERT_TRUE(f.instrument.CurrentDriver);
                const TTheodoliteServer& d = *f.instrument.CurrentDriver;
                EXPECT_EQ(d.MeasureMode, 0);
                EXPECT_EQ(d.DistanceWaitMs, 500);
                EXPECT_EQ(d.FullTurnTimeMs, 1000);
                continue;
            }
            EXPECT_EQ(f.instrument.CurrentDriver.get(), old);
            EXPECT_EQ(f.instrument.PrismNames, (std::vector<std::string>{"old"}));
            EXPECT_EQ(LoadListIfExists(dir.file("instParam.txt")), file);
        }
    }
}
