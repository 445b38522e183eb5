// The instrument settings window's logic: reading instParam.txt and library lines into the
// controls, the lines written back, the library line replaced or appended, connecting with
// strict numbers, disconnecting, the calibration rounding and the prism list.

#include <gtest/gtest.h>

#include "foundation/angles.h"
#include "foundation/field_split.h"
#include "foundation/number_text.h"
#include "instrument/instrum_settings.h"
#include "tests/instrument/test_driver.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_clocks.h"

#include <fstream>
#include <iterator>
#include <thread>

using namespace instrum;

namespace {

void WriteLines(const std::string& path, const std::vector<std::string>& lines)
{
    std::ofstream out(path, std::ios::binary);
    for (const auto& l : lines) out << l << "\r\n";
}

const std::vector<std::string> kParam = {
    "1.3.1", "仪器通信与棱镜参数:", "COM3,9600,7,1,2,10", "Leica,TS30,365021,1,-30,5,2500,4000",
    "1,0,0,0", "2,-30,1.5,"};

struct Bench {
    Bench() { FillMakerCombo(c); }
    std::unique_ptr<TTestDriver> Driver(const std::string& brand, const std::string& model, const std::string& serial,
                                        bool connected = true)
    {
        auto d = std::make_unique<TTestDriver>(clock, dialogs);
        d->Brand = brand;
        d->Model = model;
        d->SerialNumber = serial;
        d->Connected = connected;
        return d;
    }
    std::vector<std::string> Library() const { return LoadListIfExists(dir.file(InstLibFileName)); }

    TempDir dir;
    TInstrumControls c;
    ManualClock clock;
    ScriptedDialogs dialogs;
};

}  // namespace

// ---- reading instParam.txt

TEST(InstrumLoad, InstrumentLineWithoutLibraryFillsEveryBox)
{
    Bench b;
    const auto rows = LoadSettings(b.c, kParam, b.dir.path());
    EXPECT_EQ(b.c.port, "COM3");
    EXPECT_EQ(b.c.baud, "9600");
    EXPECT_EQ(b.c.byteSize, "7");
    EXPECT_EQ(b.c.parity, 1);
    EXPECT_EQ(b.c.stopBits, "2");
    EXPECT_EQ(b.c.replyTimeout, "10");
    EXPECT_EQ(b.c.maker.Text(), "Leica");
    EXPECT_EQ(b.c.model.items, LeicaModelList());
    EXPECT_EQ(b.c.model.Text(), "TS30");
    // No library: the configured serial is still offered and selected.
    EXPECT_EQ(b.c.serial.items, (TarrString{"365021"}));
    EXPECT_EQ(b.c.serial.Text(), "365021");
    EXPECT_EQ(b.c.measureMode, 1);
    EXPECT_EQ(b.c.prismConstant, "-30");
    EXPECT_EQ(b.c.ppm, "5");
    EXPECT_EQ(b.c.heldDistanceWait, "2500");
    EXPECT_EQ(b.c.heldFullTurnTime, "4000");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[1].id, "2");
    EXPECT_EQ((*rows)[1].longitudinal, "-30");
    EXPECT_EQ((*rows)[1].transverse, "1.5");
}

// The window opens on the settings in use: the instrument's library line (written at a
// close that also wrote instParam.txt, or earlier) gives no port, mode or correction.
TEST(InstrumLoad, TheSettingsInUseAreShownNotTheLibraryLine)
{
    Bench b;
    WriteLines(b.dir.file(InstLibFileName), {"Leica,TS30,111,2,0,0,500,1000,COM9,4800,8,0,1,3",
                                             "Leica,TS30,365021,0,-10,3,900,1800,/dev/ttyUSB0,115200,8,2,1,7"});
    LoadSettings(b.c, kParam, b.dir.path());
    EXPECT_EQ(BuildPortLine(b.c), "COM3,9600,7,1,2,10");
    EXPECT_EQ(b.c.measureMode, 1);
    EXPECT_EQ(b.c.prismConstant, "-30");
    EXPECT_EQ(b.c.ppm, "5");
    EXPECT_EQ(b.c.heldDistanceWait, "2500");
    EXPECT_EQ(b.c.serial.items, (TarrString{"111", "365021"}));
    EXPECT_EQ(b.c.serial.Text(), "365021");
}

TEST(InstrumLoad, ValuesNoListOffersAreKept)
{
    struct Case {
        std::string instrumentLine;
        std::string maker, model, serial;
        int mode;
    } cases[] = {
        // A model differing in letter case selects the listed one.
        {"Leica,ts30,A1,2,0,0,500,1000", "Leica", "TS30", "A1", 2},
        // A model no table names stays as configured rather than being written empty.
        {"Sokkia,SET2C II,D20417,1,0,0,500,1000", "Sokkia", "SET2C II", "D20417", 1},
        // An unknown maker: no models, the configured one still kept.
        {"Topo,GX9,S9,0,0,0,500,1000", "", "GX9", "S9", 0},
        // A mode beyond the radio group's items leaves the design default.
        {"Leica,TS50,S5,7,0,0,500,1000", "Leica", "TS50", "S5", 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.instrumentLine);
        Bench b;
        LoadSettings(b.c, {"1.3.1", "x", "COM1,19200,8,0,1,5", k.instrumentLine}, b.dir.path());
        EXPECT_EQ(b.c.maker.Text(), k.maker);
        EXPECT_EQ(b.c.model.Text(), k.model);
        EXPECT_EQ(b.c.serial.Text(), k.serial);
        EXPECT_EQ(b.c.measureMode, k.mode);
    }
}

TEST(InstrumLoad, ShortAndOddFiles)
{
    Bench b;
    // No file: design defaults, no prism rows.
    EXPECT_FALSE(LoadSettings(b.c, {}, b.dir.path()));
    EXPECT_EQ(b.c.port, "COM1");
    EXPECT_EQ(b.c.baud, "19200");
    EXPECT_EQ(b.c.maker.items, InstrumentMakers);
    EXPECT_EQ(b.c.maker.index, -1);

    // Semicolons read like commas; a parity that is no whole number leaves the box as it was
    // (InstrumLoad.AModeOrParityOfLettersKeepsItsBoxAndIsTold); four lines give no prism
    // rows, so the table keeps its own.
    Bench s;
    EXPECT_FALSE(LoadSettings(s.c, {"1.3.1", "x", "COM4;2400;7;odd;1;6", "Leica;TCA2003;9;2;1;2;500;1000"},
                              s.dir.path()));
    EXPECT_EQ(s.c.port, "COM4");
    EXPECT_EQ(s.c.baud, "2400");
    EXPECT_EQ(s.c.parity, 0);
    EXPECT_EQ(s.c.replyTimeout, "6");
    EXPECT_EQ(s.c.model.Text(), "TCA2003");
    EXPECT_EQ(s.c.serial.Text(), "9");

    // A lone prism id gives empty corrections.
    Bench p;
    const auto rows = LoadSettings(p.c, {"1.3.1", "x", "", "", "5"}, p.dir.path());
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ((*rows)[0].id, "5");
    EXPECT_EQ((*rows)[0].vertical, "");
}

TEST(InstrumLoad, ChoosingASerialLoadsThatInstrumentsLibraryLine)
{
    Bench b;
    WriteLines(b.dir.file(InstLibFileName), {"", "Leica,TS30,111,0,-17.5,2,800,1600,COM7,38400,8,1,1,9",
                                             "Leica,TS30,222,2,0,0,500,1000,COM8,9600,8,0,1,5"});
    LoadSettings(b.c, kParam, b.dir.path());
    TPortKeeping keeping = PortKeepingOf(b.c);
    b.c.serial.index = b.c.serial.Find("111", true);
    ASSERT_TRUE(ChooseLibraryInstrument(b.c, b.dir.path(), keeping));
    EXPECT_EQ(b.c.measureMode, 0);
    EXPECT_EQ(b.c.prismConstant, "-17.5");
    EXPECT_EQ(b.c.port, "COM7");
    EXPECT_EQ(b.c.baud, "38400");
    EXPECT_EQ(b.c.parity, 1);
    EXPECT_EQ(b.c.heldDistanceWait, "800");
    EXPECT_FALSE(::LoadFromLibrary(b.dir.path(), "leica", "TS30", "111"));  // brands compare exactly
}

// Choosing a serial number fills that instrument's mode, corrections and times from its
// library line, and its port only where no newer one stands: the instrument in use keeps
// the port the window opened with, and a port the user set stays.
TEST(InstrumLoad, ALibraryLineNeverOverwritesANewerPort)
{
    using Step = void (*)(TInstrumControls&);
    const Step untouched = [](TInstrumControls&) {};
    const struct {
        const char* what;
        const char* serial;   // chosen in 编号
        Step before;          // what the user did first
        const char* port;     // the port boxes after
        int mode;             // the library line's, always
    } cases[] = {
        {"another instrument", "111", untouched, "COM7,38400,8,1,1,9", 0},
        {"the instrument in use", "365021", untouched, "COM3,9600,7,1,2,10", 2},
        {"another instrument, the port set first", "111", [](TInstrumControls& c) { c.port = "/dev/ttyS4"; },
         "/dev/ttyS4,9600,7,1,2,10", 0},
        {"another instrument, the time-out set first", "111", [](TInstrumControls& c) { c.replyTimeout = "8"; },
         "COM3,9600,7,1,2,8", 0},
        {"the instrument in use, the port set first", "365021",
         [](TInstrumControls& c) { c.port = "/dev/ttyS4"; }, "/dev/ttyS4,9600,7,1,2,10", 2},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Bench b;
        WriteLines(b.dir.file(InstLibFileName), {"Leica,TS30,111,0,-17.5,2,800,1600,COM7,38400,8,1,1,9",
                                                 "Leica,TS30,365021,2,-10,3,900,1800,/dev/ttyUSB0,115200,8,2,1,7"});
        LoadSettings(b.c, kParam, b.dir.path());
        TPortKeeping keeping = PortKeepingOf(b.c);
        k.before(b.c);
        b.c.serial.index = b.c.serial.Find(k.serial, true);
        ASSERT_TRUE(ChooseLibraryInstrument(b.c, b.dir.path(), keeping));
        EXPECT_EQ(BuildPortLine(b.c), k.port);
        EXPECT_EQ(b.c.measureMode, k.mode);
        EXPECT_EQ(b.c.prismConstant, k.mode == 0 ? "-17.5" : "-10");
    }

    // Away to another instrument and back: the one in use gets its port again.
    Bench b;
    WriteLines(b.dir.file(InstLibFileName), {"Leica,TS30,111,0,-17.5,2,800,1600,COM7,38400,8,1,1,9",
                                             "Leica,TS30,365021,2,-10,3,900,1800,/dev/ttyUSB0,115200,8,2,1,7"});
    LoadSettings(b.c, kParam, b.dir.path());
    TPortKeeping keeping = PortKeepingOf(b.c);
    for (const char* serial : {"111", "365021"}) {
        b.c.serial.index = b.c.serial.Find(serial, true);
        ASSERT_TRUE(ChooseLibraryInstrument(b.c, b.dir.path(), keeping));
    }
    EXPECT_EQ(BuildPortLine(b.c), "COM3,9600,7,1,2,10");
    // No library line: nothing changes.
    b.c.serial.SelectAdding("999", true);
    EXPECT_FALSE(ChooseLibraryInstrument(b.c, b.dir.path(), keeping));
    EXPECT_EQ(b.c.measureMode, 2);
}

TEST(InstrumLoad, SelectCurrentInstrumentShowsTheDriversInstrument)
{
    Bench b;
    WriteLines(b.dir.file(InstLibFileName), {"Sokkia,SET2C,D1,1,0,0,500,1000,COM1,9600,8,0,1,5"});
    LoadSettings(b.c, {"1.3.1", "x", "COM1,9600,8,0,1,5", "Sokkia,SET2C,D1,1,0,0,500,1000"}, b.dir.path());
    // The SET instrument named itself "SET2C II" and reported another serial number.
    auto d = b.Driver("Sokkia", "SET2C II", "D20417");
    SelectCurrentInstrument(b.c, *d, b.dir.path());
    EXPECT_EQ(b.c.maker.Text(), "Sokkia");
    EXPECT_EQ(b.c.model.Text(), "SET2C");
    EXPECT_EQ(b.c.serial.items, (TarrString{"D1", "D20417"}));
    EXPECT_EQ(b.c.serial.Text(), "D20417");

    auto leica = b.Driver("Leica", "TS15", "77");
    SelectCurrentInstrument(b.c, *leica, b.dir.path());
    EXPECT_EQ(b.c.model.Text(), "TS15");
    EXPECT_EQ(b.c.serial.items, (TarrString{"77"}));  // the empty placeholder gave way
}

// ---- the lines written

TEST(InstrumWrite, SettingsLinesComeBackAsTheyWereRead)
{
    Bench b;
    const auto rows = LoadSettings(b.c, kParam, b.dir.path());
    auto d = b.Driver("Leica", "TS30", "365021");
    d->DistanceWaitMs = 2500;
    d->FullTurnTimeMs = 4000;
    EXPECT_EQ(GetSettingsLines(b.c, d.get(), *rows), kParam);

    // Without a driver the times are the defaults.
    const auto lines = GetSettingsLines(b.c, nullptr, *rows);
    EXPECT_EQ(lines[3], "Leica,TS30,365021,1,-30,5,500,1000");
    EXPECT_EQ(BuildPortLine(b.c), "COM3,9600,7,1,2,10");
}

TEST(InstrumWrite, LibraryLineIsReplacedOrAppended)
{
    Bench b;
    LoadSettings(b.c, kParam, b.dir.path());
    auto d = b.Driver("Leica", "TS30", "365021");
    const std::string port = BuildPortLine(b.c);
    const std::string first = BuildInstrumentLine(b.c, d.get());

    EXPECT_TRUE(instrum::SaveToInstrumentLibrary(b.dir.path(), d.get(), first, port));
    EXPECT_EQ(b.Library(), (std::vector<std::string>{first + "," + port}));

    // The same instrument again, changed: one line, replaced in place; blank lines kept.
    WriteLines(b.dir.file(InstLibFileName), {"Sokkia,SET2C,1,1,0,0,500,1000,COM1,9600,8,0,1,5", "",
                                             first + "," + port});
    b.c.ppm = "7";
    const std::string changed = BuildInstrumentLine(b.c, d.get());
    EXPECT_TRUE(instrum::SaveToInstrumentLibrary(b.dir.path(), d.get(), changed, port));
    EXPECT_EQ(b.Library(), (std::vector<std::string>{"Sokkia,SET2C,1,1,0,0,500,1000,COM1,9600,8,0,1,5", "",
                                                     changed + "," + port}));

    // Another serial number of the same model, and a brand differing in case: new lines.
    b.c.serial.SelectAdding("365099", true);
    const std::string other = BuildInstrumentLine(b.c, d.get());
    EXPECT_TRUE(instrum::SaveToInstrumentLibrary(b.dir.path(), d.get(), other, port));
    const std::string lower = "leica" + other.substr(5);
    EXPECT_TRUE(instrum::SaveToInstrumentLibrary(b.dir.path(), d.get(), lower, port));
    EXPECT_EQ(b.Library().size(), 5u);
    EXPECT_EQ(b.Library()[3], other + "," + port);
    EXPECT_EQ(b.Library()[4], lower + "," + port);
}

TEST(InstrumWrite, LibraryKeepsEveryOtherLineByteForByte)
{
    // Blank and whitespace-only lines, short lines and lines that differ only in letter
    // case stay as they are; the instrument's line is replaced where it stands, CR LF.
    Bench b;
    auto d = b.Driver("Sokkia", "SET1X", "77");
    const std::string port = "COM2,19200,8,0,1,5";
    WriteLines(b.dir.file(InstLibFileName), {"", "Sokkia,SET1X,9 9,1,0,0,500,1000,COM1,9600,8,2,1,3", "   ",
                                             "Sokkia,SET1X,77,1", "sokkia,SET1X,77,0", "Sokkia,SET1X,9 9,0"});
    EXPECT_TRUE(instrum::SaveToInstrumentLibrary(b.dir.path(), d.get(), "Sokkia,SET1X,77,2,0,0,500,1000", port));
    std::ifstream in(b.dir.file(InstLibFileName), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, "\r\nSokkia,SET1X,9 9,1,0,0,500,1000,COM1,9600,8,2,1,3\r\n   \r\n"
                     "Sokkia,SET1X,77,2,0,0,500,1000,COM2,19200,8,0,1,5\r\nsokkia,SET1X,77,0\r\n"
                     "Sokkia,SET1X,9 9,0\r\n");
    EXPECT_EQ(ListLibrarySerials(b.dir.path(), "Sokkia", "SET1X"), (TarrString{"9 9", "77", "9 9"}));
}

TEST(InstrumWrite, AnInstrumentNamingItselfDifferentlyKeepsOneLibraryLine)
{
    // The SET driver's identity replaced its model; the line is built from the boxes and
    // must be found by them, not by the driver's name for itself.
    Bench b;
    LoadSettings(b.c, {"1.3.1", "x", "COM1,9600,8,0,1,5", "Sokkia,SET2C,D20417,1,0,0,500,1000"}, b.dir.path());
    auto d = b.Driver("Sokkia", "SET2C II", "D20417");
    for (int close = 0; close < 3; ++close)
        EXPECT_TRUE(instrum::SaveToInstrumentLibrary(b.dir.path(), d.get(), BuildInstrumentLine(b.c, d.get()), BuildPortLine(b.c)));
    ASSERT_EQ(b.Library().size(), 1u);
    EXPECT_EQ(SplitToList(b.Library()[0], ',')[1], "SET2C");
}

TEST(InstrumWrite, LibraryIsWrittenOnlyForAConnectedDriverWithASerial)
{
    Bench b;
    LoadSettings(b.c, kParam, b.dir.path());
    auto offline = b.Driver("Leica", "TS30", "365021", false);
    auto noSerial = b.Driver("Leica", "TS30", "");
    const std::string line = BuildInstrumentLine(b.c, nullptr);
    EXPECT_FALSE(instrum::SaveToInstrumentLibrary(b.dir.path(), nullptr, line, BuildPortLine(b.c)));
    EXPECT_FALSE(instrum::SaveToInstrumentLibrary(b.dir.path(), offline.get(), line, BuildPortLine(b.c)));
    EXPECT_FALSE(instrum::SaveToInstrumentLibrary(b.dir.path(), noSerial.get(), line, BuildPortLine(b.c)));
    EXPECT_TRUE(b.Library().empty());
}

TEST(InstrumWrite, PrismListFromTheTable)
{
    std::vector<std::string> names{"old"};
    coor_3s corrections{{1, 2, 3}};
    RebuildPrismList({{"1", "0", "0", ""}, {"2", "-30", "0", ""}, {"B", "x", "", "2.5"}}, names, corrections);
    EXPECT_EQ(names, (std::vector<std::string>{"1", "2", "B"}));
    ASSERT_EQ(corrections.size(), 3u);
    EXPECT_EQ(corrections[1].x, -30.0);
    EXPECT_EQ(corrections[1].y, 0.0);
    EXPECT_EQ(corrections[2].x, 0.0);
    EXPECT_EQ(corrections[2].z, 2.5);
}

// A correction that is not a number names its row and column; blank is none.
TEST(InstrumWrite, PrismTableRefusalNamesTheFirstCellThatIsNoNumber)
{
    struct Case {
        std::vector<TPrismLine> rows;
        int row, column;
        std::string notice;
    } cases[] = {
        {{{"1", "0", "0", ""}, {"2", "-30", " 1.5 ", "2e1"}, {"=", "", "", ""}}, 0, 0, ""},
        {{{"1", "0", "0", "0"}, {"2", "abc", "0", "0"}}, 2, 1, "棱镜表第2行纵向改正数必须是数字!"},
        {{{"1", "0", "1.5a", "0"}}, 1, 2, "棱镜表第1行横向改正数必须是数字!"},
        {{{"1", "0", "0", "0"}, {"B", "0", "0", "x"}, {"C", "y", "0", "0"}}, 2, 3, "棱镜表第2行竖向改正数必须是数字!"},
        {{{"1", "1,5", "", ""}}, 1, 1, "棱镜表第1行纵向改正数必须是数字!"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.notice);
        const auto r = PrismTableRefusal(k.rows);
        ASSERT_EQ(r.has_value(), !k.notice.empty());
        if (!r) continue;
        EXPECT_EQ(r->row, k.row);
        EXPECT_EQ(r->column, k.column);
        EXPECT_EQ(r->notice, k.notice);
    }
}

// ---- connecting and disconnecting

// Letters in a constant would be a constant of 0 in every distance: refused before the old
// driver is touched. Blank is no constant.
TEST(InstrumConnect, ConstantsThatAreNoNumbersAreRefusedBeforeAnythingChanges)
{
    struct Case {
        std::string prismConstant, ppm;
        std::string refusal;
        double mm, ppmValue;
    } cases[] = {
        {"abc", "0", "测距加常数必须是数字!", 0, 0},  {"-17.5a", "0", "测距加常数必须是数字!", 0, 0},
        {"1,5", "0", "测距加常数必须是数字!", 0, 0},  {"0", "abc", "乘常数必须是数字!", 0, 0},
        {"0", "2ppm", "乘常数必须是数字!", 0, 0},     {"-17.5", "", "", -17.5, 0},
        {"", " 3.2 ", "", 0, 3.2},                     {"+4", "-1e1", "", 4, -10},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.prismConstant + "|" + k.ppm);
        Bench b;
        b.c.prismConstant = k.prismConstant;
        b.c.ppm = k.ppm;
        TInstrumentSettings inst;
        TPortSettings port;
        std::string error;
        EXPECT_EQ(ConnectSettings(b.c, inst, port, error), k.refusal.empty());
        EXPECT_EQ(error, k.refusal);
        if (k.refusal.empty()) {
            EXPECT_EQ(inst.prismConstantMm, k.mm);
            EXPECT_EQ(inst.ppm, k.ppmValue);
            continue;
        }
        TInstrumentState state;
        state.CurrentDriver = b.Driver("Leica", "TS30", "1");
        TTheodoliteServer* old = state.CurrentDriver.get();
        old->SetDistanceCorrections(-2.0, 1.0);
        TDriverCatalog catalog;
        const TConnectOutcome r = Connect(b.c, state, TDriverServices{&b.clock, &b.dialogs}, catalog);
        EXPECT_FALSE(r.started);
        EXPECT_EQ(r.error, k.refusal);
        EXPECT_EQ(state.CurrentDriver.get(), old);
        EXPECT_TRUE(old->Connected);
        EXPECT_EQ(old->PrismConstantMm, -2.0);
    }
}

TEST(InstrumConnect, NumberBoxesAreStrictAndTheTimeOutFitsOneByte)
{
    struct Case {
        std::string baud, byteSize, timeout;
        bool ok;
        int timeoutS;
    } cases[] = {
        {"19200", "8", "5", true, 5},      {"19200", "8", "300", true, 255}, {"19200", "8", "-4", true, 0},
        {" 9600", "7", "+12", true, 12},   {"19200", "8", "5s", false, 0},   {"19200.0", "8", "5", false, 0},
        {"19200", "", "5", false, 0},      {"19200", "8", "99999999999", false, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.baud + "|" + k.byteSize + "|" + k.timeout);
        TInstrumControls c;
        c.baud = k.baud;
        c.byteSize = k.byteSize;
        c.replyTimeout = k.timeout;
        c.stopBits = "2";
        TInstrumentSettings inst;
        TPortSettings port;
        std::string error;
        EXPECT_EQ(ConnectSettings(c, inst, port, error), k.ok);
        if (k.ok) {
            EXPECT_EQ(port.replyTimeoutS, k.timeoutS);
            EXPECT_EQ(port.stopBits, 0);  // always one stop bit
        } else {
            EXPECT_NE(error.find("is not a valid integer value"), std::string::npos);
        }
    }
}

TEST(InstrumConnect, ABrokenNumberLeavesTheOldDriverAlone)
{
    Bench b;
    TInstrumentState state;
    state.CurrentDriver = b.Driver("Leica", "TS30", "1");
    TTheodoliteServer* old = state.CurrentDriver.get();
    b.c.baud = "fast";
    TDriverCatalog catalog;
    const TConnectOutcome r = Connect(b.c, state, TDriverServices{&b.clock, &b.dialogs}, catalog);
    EXPECT_FALSE(r.started);
    EXPECT_EQ(r.error, "\"fast\" is not a valid integer value");
    EXPECT_EQ(state.CurrentDriver.get(), old);
    EXPECT_TRUE(old->Connected);
}

TEST(InstrumConnect, DisconnectFreesTheDriverUnlessAnOperationHoldsIt)
{
    Bench b;
    TInstrumentState state;
    EXPECT_FALSE(Disconnect(state).done);

    state.CurrentDriver = b.Driver("Leica", "TS30", "1");
    {
        // Another thread is inside an operation: the driver must not be freed under it.
        std::atomic<bool> holding{false}, release{false};
        TTheodoliteServer* d = state.CurrentDriver.get();
        std::thread t([&] {
            TTheodoliteServer::TDriverOperation op(*d);
            holding = true;
            while (!release) std::this_thread::yield();
        });
        while (!holding) std::this_thread::yield();
        const TDisconnectOutcome busy = Disconnect(state);
        release = true;
        t.join();
        EXPECT_TRUE(busy.done);
        EXPECT_FALSE(busy.ok);
        EXPECT_EQ(busy.resultText, "断开仪器失败！");
        EXPECT_TRUE(state.CurrentDriver);
    }
    const TDisconnectOutcome r = Disconnect(state);
    EXPECT_TRUE(r.done);
    EXPECT_EQ(r.resultText, r.ok ? "已断开仪器" : "断开仪器失败！");
    EXPECT_FALSE(state.CurrentDriver);
}

// ---- calibration rounding

TEST(InstrumCalibration, WaitsAreRoundedHalfToEvenAndCapped)
{
    struct Case {
        double elapsedMs;
        int distanceWait, faceChange;
    } cases[] = {
        {2000.0, 2100, 2000},  {6000.0, 5000, 6000},  {12000.0, 5000, 10000}, {10.0, 10, 10},
        {30.0, 32, 30},        {1990.0, 2090, 1990},  {2010.0, 2110, 2010},   {2.5, 3, 2},
        {3.5, 4, 4},           {4761.9, 5000, 4762},  {0.0, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.elapsedMs);
        EXPECT_EQ(DistanceWaitFromElapsed(k.elapsedMs), k.distanceWait);
        EXPECT_EQ(FaceChangeFromElapsed(k.elapsedMs), k.faceChange);
    }
}

namespace {

// An instrument whose distance and face change take exactly the time the test sets.
class TimedDriver : public TTestDriver {
public:
    TimedDriver(ManualClock& clock, IDialogs& dialogs) : TTestDriver(clock, dialogs), clock_(clock)
    {
        MeasureMode = 1;
    }
    bool MeasureDistance(std::uint8_t) override
    {
        waitDuringDistance = DistanceWaitMs;
        clock_.advanceMs(distanceMs);
        ReplyValues = {"0.5", "1.5", "100.25"};
        return true;
    }
    bool ChangeFace() override
    {
        faceTimesDuring = FaceChangeTimeMs + FullTurnTimeMs;
        clock_.advanceMs(faceMs);
        return true;
    }
    double distanceMs = 0, faceMs = 0;
    int waitDuringDistance = -1, faceTimesDuring = -1;

private:
    ManualClock& clock_;
};

}  // namespace

TEST(InstrumCalibration, TheTestsTimeTheInstrumentOnItsClock)
{
    struct Case {
        double ms;
        int distanceWait, faceChange;
    } cases[] = {{2000.0, 2100, 2000}, {6000.0, 5000, 6000}, {12000.0, 5000, 10000}, {1990.0, 2090, 1990}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.ms);
        ManualClock clock;
        ScriptedDialogs dialogs;
        TimedDriver d(clock, dialogs);
        d.PrismConstantMm = -30;
        d.distanceMs = d.faceMs = k.ms;
        const TTestResult r = RunInstrumentTest(d, TTestKind::Distance, "", {});
        EXPECT_EQ(d.waitDuringDistance, 1);  // the wait is measured from scratch
        EXPECT_EQ(d.DistanceWaitMs, k.distanceWait);
        EXPECT_EQ(r.slope, "100.2200");
        EXPECT_EQ(r.hz, FloatToStrFmt(RadToDms(0.5), 6));

        RunInstrumentTest(d, TTestKind::Face, "", {});
        EXPECT_EQ(d.faceTimesDuring, 0);
        EXPECT_EQ(d.FaceChangeTimeMs, k.faceChange);
        EXPECT_EQ(d.FullTurnTimeMs, 2 * k.faceChange);
    }
}

TEST(InstrumCalibration, ABatchGivesEveryCommandHalfASecond)
{
    ManualClock clock;
    ScriptedDialogs dialogs;
    TimedDriver d(clock, dialogs);
    const double t0 = clock.monotonicMs();
    // The test driver has no port, so nothing is sent and every command returns at once.
    RunInstrumentTest(d, TTestKind::Batch, "", {"A", "  ", "B", "", " C "});
    EXPECT_GE(clock.monotonicMs() - t0, 1500.0);
    EXPECT_LT(clock.monotonicMs() - t0, 1600.0);
    EXPECT_EQ(d.Command, "C");
}

// A mode or parity of letters in instParam.txt once set the manual-input mode or parity none
// unseen. The box keeps what it showed, the file's line is told, and every other box is
// read; a blank field is still 0.
TEST(InstrumLoad, AModeOrParityOfLettersKeepsItsBoxAndIsTold)
{
    const struct {
        const char* portLine;
        const char* instrumentLine;
        int parity, mode;
        const char* notice;
    } cases[] = {
        {"COM3,9600,7,odd,2,10", "Leica,TS30,365021,1,-30,5,2500,4000", 2, 1, "instParam.txt第3行校验必须是0到2的整数!"},
        {"COM3,9600,7,1,2,10", "Leica,TS30,365021,auto,-30,5,2500,4000", 1, 2, "instParam.txt第4行测量模式必须是0到2的整数!"},
        {"COM3,9600,7,9,2,10", "Leica,TS30,365021,x,-30,5,2500,4000", 2, 2, "instParam.txt第3行校验必须是0到2的整数!"},
        {"COM3,9600,7,,2,10", "Leica,TS30,365021,,-30,5,2500,4000", 0, 0, ""},
        {"COM3,9600,7,1,2,10", "Leica,TS30,365021,1,-30,5,x,4000", 1, 1, "instParam.txt第4行测距等待时间必须是整数!"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.portLine) + " / " + k.instrumentLine);
        Bench b;
        b.c.parity = 2;
        b.c.measureMode = 2;
        std::string notice = "old";
        LoadSettings(b.c, {"1.3.1", "x", k.portLine, k.instrumentLine, "1,0,0,0"}, b.dir.path(), &notice);
        EXPECT_EQ(notice, k.notice);
        EXPECT_EQ(b.c.parity, k.parity);
        EXPECT_EQ(b.c.measureMode, k.mode);
        EXPECT_EQ(b.c.port, "COM3");
        EXPECT_EQ(b.c.serial.Text(), "365021");
        EXPECT_EQ(b.c.prismConstant, "-30");
    }
}

// A library line whose mode or parity is letters loads nothing: choosing that instrument
// changes no box, and the line is named.
TEST(InstrumLoad, ALibraryLineWithANumberOfLettersChangesNothing)
{
    Bench b;
    WriteLines(b.dir.file(InstLibFileName), {"Leica,TS30,111,manual,-17.5,2,800,1600,COM7,38400,8,1,1,9",
                                             "Leica,TS30,222,0,-17.5,2,800,1600,COM7,38400,8,even,1,9"});
    LoadSettings(b.c, kParam, b.dir.path());
    const TInstrumControls before = b.c;
    for (const auto& [serial, notice] : std::vector<std::pair<std::string, std::string>>{
             {"111", "INSTLIB.TXT第1行测量模式必须是0到2的整数!"}, {"222", "INSTLIB.TXT第2行校验必须是0到2的整数!"}}) {
        TPortKeeping keeping = PortKeepingOf(b.c);
        b.c.serial.index = b.c.serial.Find(serial, true);
        std::string refusal;
        EXPECT_FALSE(ChooseLibraryInstrument(b.c, b.dir.path(), keeping, &refusal));
        EXPECT_EQ(refusal, notice);
        EXPECT_EQ(BuildPortLine(b.c), BuildPortLine(before));
        EXPECT_EQ(b.c.measureMode, before.measureMode);
        EXPECT_EQ(b.c.prismConstant, before.prismConstant);
        EXPECT_EQ(b.c.heldDistanceWait, before.heldDistanceWait);
    }
}
