// The instrument settings window on the offscreen platform against the simulated total
// station: loading, connecting, the tests, disconnecting, the files written at closing,
// the calibrations on the skip clock, and the prism table.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>

#include "foundation/angles.h"
#include "foundation/field_split.h"
#include "foundation/number_text.h"
#include "instrument/driver_catalog.h"
#include "instrument/ui/instrumtform.h"
#include "platform/ui/qt_text.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/sim/instrument_simulator.h"
#include "tests/instrument/test_driver.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged_child.h"
#include "tests/support/test_clocks.h"

#include <algorithm>
#include <fstream>

namespace {

QApplication& App()
{
    static int argc = 1;
    static char name[] = "instrument_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
    return *static_cast<QApplication*>(QApplication::instance());
}

void WriteLines(const std::string& path, const std::vector<std::string>& lines)
{
    std::ofstream out(path, std::ios::binary);
    for (const auto& l : lines) out << l << "\r\n";
}

// Lines compared one by one, so a failure names the line.
void ExpectLines(const std::vector<std::string>& got, const std::vector<std::string>& want)
{
    for (std::size_t i = 0; i < std::max(got.size(), want.size()); ++i) {
        SCOPED_TRACE("line " + std::to_string(i));
        EXPECT_EQ(i < got.size() ? got[i] : "<missing>", i < want.size() ? want[i] : "<missing>");
    }
}

sim::Scene Scene(sim::Family family = sim::Family::Tps1200)
{
    sim::Scene s;
    s.family = family;
    if (family == sim::Family::Set) {
        s.model = "SET2C";
        s.serialNumber = "D20417";
        s.atrOn = false;
    }
    s.targets = {sim::TargetDms("P1", 10.2030, 89.3015, 120.4567), sim::TargetDms("P2", 130.0, 92.15, 85.1234)};
    return s;
}

class InstrumtformTest : public ::testing::Test {
protected:
    explicit InstrumtformTest(sim::Scene scene = Scene()) : station(std::move(scene)) { App(); }

    // instParam.txt for the simulator's port.
    void WriteParam(const std::string& brand, const std::string& model, const std::string& serial,
                    const std::string& timeout = "3", const std::string& mode = "2")
    {
        WriteLines(program.file("instParam.txt"),
                   {"1.3.1", "仪器通信与棱镜参数:", station.devicePath() + ",9600,8,0,1," + timeout,
                    brand + "," + model + "," + serial + "," + mode + ",0,0,3000,1000", "1,0,0,0", "2,-30,0,0"});
    }

    std::unique_ptr<Tinstrumtform> Open()
    {
        return CreateProjectWindow<Tinstrumtform>(program.path(), state, TDriverServices{clock, dialogsInUse},
                                                  InstrumentDriverCatalog());
    }

    static QLineEdit* Edit(Tinstrumtform& w, const char* name) { return w.findChild<QLineEdit*>(name); }
    static std::string Text(Tinstrumtform& w, const char* name)
    {
        if (auto* e = w.findChild<QLineEdit*>(name)) return ToStdString(e->text());
        if (auto* c = w.findChild<QComboBox*>(name)) return ToStdString(c->currentText());
        if (auto* l = w.findChild<QLabel*>(name)) return ToStdString(l->text());
        ADD_FAILURE() << "no text component " << name;
        return {};
    }
    static void Click(Tinstrumtform& w, const char* name) { w.findChild<QPushButton*>(name)->click(); }
    static void Choose(Tinstrumtform& w, const char* radio) { w.findChild<QRadioButton*>(radio)->click(); }

    std::vector<std::string> File(const char* name) { return LoadListIfExists(program.file(name)); }

    // The window's clock becomes the skip clock, paced by the simulator: time passes only
    // while a reply is kept back, `speed` times faster than real time, and the scene's
    // mechanical times are on it.
    void UseSkipClock(double speed)
    {
        // The simulator is paced by the new clock before an earlier one goes.
        auto next = std::make_unique<SkipClock>(speed);
        station.PaceWith(next.get());
        clock = next.get();
        skip = std::move(next);
    }

    std::unique_ptr<SkipClock> skip;  // outlives the simulator it paces
    sim::InstrumentSimulator station;
    TempDir program;
    TInstrumentState state;
    ManualClock manual;
    IClock* clock = &manual;
    ScriptedDialogs dialogs;
    IDialogs* dialogsInUse = &dialogs;
};

}  // namespace

TEST_F(InstrumtformTest, LoadConnectTestDisconnectAndClose)
{
    ASSERT_TRUE(station.ok());
    WriteParam("Leica", "TS30", "");
    auto w = Open();
    EXPECT_EQ(w->windowTitle().toStdString(), "仪器参数");
    EXPECT_EQ(Text(*w, "ComboBox5"), station.devicePath());
    EXPECT_EQ(Text(*w, "ComboBox1"), "9600");
    EXPECT_EQ(Text(*w, "Edit10"), "3");
    EXPECT_EQ(Text(*w, "ComboBox7"), "Leica");
    EXPECT_EQ(Text(*w, "ComboBox6"), "TS30");
    EXPECT_EQ(Text(*w, "Edit14"), "1");
    EXPECT_EQ(w->findChild<QTableWidget*>("SGRD_prism")->rowCount(), 3);

    Click(*w, "Button9");
    EXPECT_EQ(Text(*w, "Edit6"), "连接成功!");
    EXPECT_EQ(Text(*w, "LblInst"), "TS30");
    ASSERT_TRUE(state.CurrentDriver);
    EXPECT_TRUE(state.CurrentDriver->Connected);
    // The instrument's serial number is offered and chosen.
    EXPECT_EQ(Text(*w, "ComboBox8"), "365021");

    // "测角" aims finely at the target near the telescope, then reads the angles.
    station.PointAt(station.TargetHzReading(0, true) + 0.01, station.TargetVReading(0, true) - 0.01);
    Choose(*w, "RadioButton1");
    Click(*w, "Button11");
    EXPECT_EQ(Text(*w, "Edit5"), "10.203000");
    EXPECT_EQ(Text(*w, "Edit9"), "89.301500");
    EXPECT_EQ(state.CurrentDriver->Reply.rfind("%R1P,0,0:0,", 0), 0u);

    // "测距": the distance, and the distance wait calibrated from its duration.
    Choose(*w, "RadioButton2");
    Click(*w, "Button11");
    EXPECT_EQ(Text(*w, "Edit11"), "120.4567");
    EXPECT_GT(state.CurrentDriver->DistanceWaitMs, 1);
    EXPECT_LE(state.CurrentDriver->DistanceWaitMs, 5000);

    // A raw command as typed, its reply shown.
    Choose(*w, "RadioButton3");
    EXPECT_FALSE(Edit(*w, "Edit7")->isHidden());
    Edit(*w, "Edit7")->setText("%R1Q,5003:");
    station.ClearRequests();
    Click(*w, "Button11");
    EXPECT_EQ(Text(*w, "Edit6"), "%R1P,0,0:0,365021");
    EXPECT_EQ(station.requests(), (std::vector<std::string>{"%R1Q,5003:"}));

    // A batch: non-empty lines trimmed, in order, half a second each at least.
    Choose(*w, "RadioButton5");
    EXPECT_TRUE(Edit(*w, "Edit7")->isHidden());
    w->findChild<QPlainTextEdit*>("Memo1")->setPlainText("  %R1Q,2026:\n\n%R1Q,2021:  \n%R1Q,5003:\n");
    station.ClearRequests();
    const double t0 = manual.monotonicMs();
    Click(*w, "Button11");
    EXPECT_GE(manual.monotonicMs() - t0, 1500.0);
    EXPECT_EQ(station.requests(), (std::vector<std::string>{"%R1Q,2026:", "%R1Q,2021:", "%R1Q,5003:"}));

    Click(*w, "Button5");
    EXPECT_EQ(Text(*w, "Edit6"), "");
    EXPECT_EQ(Text(*w, "Edit5"), "");

    Click(*w, "Button10");
    EXPECT_EQ(Text(*w, "Edit6"), "已断开仪器");
    EXPECT_FALSE(state.CurrentDriver);
    // Without a driver the test does nothing.
    Click(*w, "Button11");
    EXPECT_EQ(Text(*w, "Edit6"), "已断开仪器");

    w->close();
    ExpectLines(File("instParam.txt"),
                {"1.3.1", "仪器通信与棱镜参数:", station.devicePath() + ",9600,8,0,1,3",
                 "Leica,TS30,365021,2,0,0,500,1000", "1,0,0,0", "2,-30,0,0"});
    EXPECT_TRUE(File("INSTLIB.TXT").empty());  // no connected driver at closing
    EXPECT_EQ(state.PrismNames, (std::vector<std::string>{"1", "2"}));
    ASSERT_EQ(state.PrismCorrections.size(), 2u);
    EXPECT_EQ(state.PrismCorrections[1].x, -30.0);
}

TEST_F(InstrumtformTest, APortWithNoAnsweringInstrumentIsNotReportedAsConnected)
{
    ASSERT_TRUE(station.ok());
    WriteParam("Leica", "TS30", "");
    UseSkipClock(1000.0);  // the reply wait runs out on real time
    auto w = Open();
    const std::string serialBefore = Text(*w, "ComboBox8");
    station.AddFault(sim::NoReplyTo("5003"));
    dialogs.answer(DlgNo, "接收数据", "已经超过3秒,\r继续等待吗?");
    Click(*w, "Button9");
    EXPECT_EQ(Text(*w, "Edit6"), ConnectNoAnswerText);
    EXPECT_EQ(Text(*w, "ComboBox8"), serialBefore);  // nothing was read from an instrument
    EXPECT_EQ(Text(*w, "LblInst"), "TS30");
    EXPECT_FALSE(w->findChild<QLabel*>("LblInst")->styleSheet().contains("#008000"));
    // The driver stays, so an instrument switched on later still answers.
    ASSERT_TRUE(state.CurrentDriver);
    EXPECT_TRUE(state.CurrentDriver->Connected);
    EXPECT_FALSE(state.CurrentDriver->Answered);
    station.ClearFaults();
    Choose(*w, "RadioButton3");
    Edit(*w, "Edit7")->setText("%R1Q,5003:");
    Click(*w, "Button11");
    EXPECT_EQ(Text(*w, "Edit6"), "%R1P,0,0:0,365021");

    // Connecting again with the instrument answering reports the connection.
    Click(*w, "Button9");
    EXPECT_EQ(Text(*w, "Edit6"), "连接成功!");
    EXPECT_EQ(Text(*w, "ComboBox8"), "365021");
    EXPECT_TRUE(w->findChild<QLabel*>("LblInst")->styleSheet().contains("#008000"));
}

TEST_F(InstrumtformTest, ClosingConnectedWritesTheLibraryLineOnceAndReopeningSelectsTheInstrument)
{
    WriteParam("Leica", "TS30", "365021");
    WriteLines(program.file("INSTLIB.TXT"), {"Leica,TS30,111,1,0,0,500,1000,COM5,9600,8,0,1,5"});
    {
        auto w = Open();
        EXPECT_EQ(w->findChild<QComboBox*>("ComboBox8")->count(), 2);  // the library's and the configured one
        Click(*w, "Button9");
        ASSERT_TRUE(state.CurrentDriver && state.CurrentDriver->Connected);
        // The mode radio applies to the driver at once.
        w->findChild<QRadioButton*>("RadioGroup2Item1")->click();
        EXPECT_EQ(state.CurrentDriver->MeasureMode, 1);
        w->close();
    }
    const std::string port = station.devicePath() + ",9600,8,0,1,3";
    const std::string times = "," + FloatToStrFmt(state.CurrentDriver->DistanceWaitMs, 0, 0) + "," +
                              FloatToStrFmt(state.CurrentDriver->FullTurnTimeMs, 0, 0);
    ExpectLines(File("INSTLIB.TXT"),
                {"Leica,TS30,111,1,0,0,500,1000,COM5,9600,8,0,1,5", "Leica,TS30,365021,1,0,0" + times + "," + port});

    // Opened again with the driver still connected: the boxes show it; closing with a new
    // ppm replaces the line in place.
    {
        auto w = Open();
        EXPECT_EQ(Text(*w, "ComboBox6"), "TS30");
        EXPECT_EQ(Text(*w, "ComboBox8"), "365021");
        Edit(*w, "Edit12")->setText("4");
        w->close();
    }
    ExpectLines(File("INSTLIB.TXT"),
                {"Leica,TS30,111,1,0,0,500,1000,COM5,9600,8,0,1,5", "Leica,TS30,365021,1,0,4" + times + "," + port});
    ExpectLines(File("instParam.txt"), {"1.3.1", "仪器通信与棱镜参数:", port, "Leica,TS30,365021,1,0,4" + times,
                                        "1,0,0,0", "2,-30,0,0"});

    // Choosing the library's other serial number loads its line into the boxes.
    auto w = Open();
    QComboBox* serials = w->findChild<QComboBox*>("ComboBox8");
    serials->setCurrentIndex(serials->findText("111"));
    w->ComboBox8Change();
    EXPECT_EQ(Text(*w, "ComboBox5"), "COM5");
    EXPECT_EQ(Text(*w, "Edit10"), "5");
    EXPECT_TRUE(w->findChild<QRadioButton*>("RadioGroup2Item1")->isChecked());
}

TEST_F(InstrumtformTest, ABrokenTimeOutStopsTheConnectAndTheTimeOutIsClampedToOneByte)
{
    WriteParam("Leica", "TS30", "365021", "5x");
    auto w = Open();
    dialogs.acknowledge("\"5x\" is not a valid integer value");
    Click(*w, "Button9");
    EXPECT_FALSE(state.CurrentDriver);
    EXPECT_EQ(Text(*w, "Edit6"), "");

    Edit(*w, "Edit10")->setText("300");
    Click(*w, "Button9");
    ASSERT_TRUE(state.CurrentDriver);
    EXPECT_EQ(state.CurrentDriver->ReplyTimeoutS, 255);  // not 300 mod 256 = 44
}

// The constants are refused at "连接" as the port's numbers are: a notice, nothing
// connected; the constant typed right then corrects every distance.
TEST_F(InstrumtformTest, ConstantsThatAreNoNumbersStopTheConnect)
{
    ASSERT_TRUE(station.ok());
    WriteParam("Leica", "TS30", "365021");
    auto w = Open();
    Edit(*w, "Edit13")->setText("-17.5a");
    dialogs.acknowledge("测距加常数必须是数字!");
    Click(*w, "Button9");
    Edit(*w, "Edit13")->setText("-17.5");
    Edit(*w, "Edit12")->setText("1,5");
    dialogs.acknowledge("乘常数必须是数字!");
    Click(*w, "Button9");
    EXPECT_EQ(dialogs.remaining(), 0u);
    EXPECT_FALSE(state.CurrentDriver);
    EXPECT_EQ(Text(*w, "Edit6"), "");
    EXPECT_EQ(Text(*w, "LblInst"), "仪器");

    Edit(*w, "Edit12")->setText("");  // blank: no scale correction
    Click(*w, "Button9");
    ASSERT_TRUE(state.CurrentDriver && state.CurrentDriver->Connected);
    station.AimAt(0, true);
    Choose(*w, "RadioButton2");
    Click(*w, "Button11");
    EXPECT_EQ(Text(*w, "Edit11"), "120.4392");  // 120.4567 m less 17.5 mm
}

TEST_F(InstrumtformTest, StationAndBacksightGoToTheInstrument)
{
    WriteParam("Leica", "TS30", "365021");
    auto w = Open();
    // Without a driver the station buttons do nothing.
    Click(*w, "Button3");
    Click(*w, "Button9");
    station.ClearRequests();
    Edit(*w, "Edit1")->setText("1000.5");
    Edit(*w, "Edit2")->setText("500.25");
    Edit(*w, "Edit3")->setText("abc");  // unreadable: 0
    Edit(*w, "Edit4")->setText("1.55");
    Click(*w, "Button3");
    ASSERT_TRUE(station.WaitForRequests(1, 2000));
    const sim::Scene s = station.scene();
    EXPECT_DOUBLE_EQ(s.stationNorth, 1000.5);
    EXPECT_DOUBLE_EQ(s.stationEast, 500.25);
    EXPECT_DOUBLE_EQ(s.stationHeight, 0.0);
    EXPECT_DOUBLE_EQ(s.instrumentHeight, 1.55);

    Edit(*w, "Edit8")->setText("90.3000");
    Click(*w, "Button4");
    station.AimAt(0, true);
    Choose(*w, "RadioButton3");
    Edit(*w, "Edit7")->setText("%R1Q,2107:1");
    Click(*w, "Button11");
    // Hz read 90°30' where the telescope pointed (0) when the backsight was set.
    EXPECT_EQ(Text(*w, "Edit5"), "100.503000");
}

// An INSTLIB.TXT its user may write but not read (root reads everything, so the window is
// the plain user's): written from what could be read, every other instrument's line would
// go. Closing keeps it whole and says which file it could not read; a library that cannot
// be written is told the same way as the settings file.
TEST(InstrumtformLibrary, ALibraryThatCannotBeReadIsToldAtClosingAndKeptWhole)
{
    const int code = RunAsUnprivilegedUser([] {
        App();
        TempDir program;
        WriteLines(program.file("instParam.txt"), {"1.3.1", "仪器通信与棱镜参数:", "COM5,9600,8,0,1,3",
                                                   "Leica,TS30,365021,2,0,0,3000,1000", "1,0,0,0"});
        const std::string lib = program.file("INSTLIB.TXT");
        std::vector<std::string> before;
        for (int i = 0; i < 40; ++i) before.push_back("Leica,TS30," + std::to_string(1000 + i) + ",1,0,0,500,1000,COM5,9600,8,0,1,5");
        WriteLines(lib, before);
        if (::chmod(lib.c_str(), 0200) != 0) return 1;

        ManualClock clock;
        ScriptedDialogs dialogs;
        TInstrumentState state;
        auto driver = std::make_unique<TTestDriver>(clock, dialogs);
        driver->Brand = "Leica";
        driver->Model = "TS30";
        driver->SerialNumber = "365021";
        driver->Connected = true;
        state.CurrentDriver = std::move(driver);
        int wrong = 0;
        {
            auto w = CreateProjectWindow<Tinstrumtform>(program.path(), state, TDriverServices{&clock, &dialogs},
                                                        InstrumentDriverCatalog());
            dialogs.acknowledge("读取仪器库失败！\r" + lib);
            w->close();
        }
        if (dialogs.remaining() != 0 || dialogs.askedCount() != 1) wrong |= 2;
        if (LoadListIfExists(program.file("instParam.txt")).size() != 5) wrong |= 4;  // the settings still go
        if (::chmod(lib.c_str(), 0600) != 0 || LoadListIfExists(lib) != before) wrong |= 8;

        // A library that can be read but not written: told as the settings file is.
        if (::chmod(lib.c_str(), 0400) != 0) return wrong | 16;
        {
            auto w = CreateProjectWindow<Tinstrumtform>(program.path(), state, TDriverServices{&clock, &dialogs},
                                                        InstrumentDriverCatalog());
            dialogs.acknowledge("保存仪器库失败！\r" + lib);
            w->close();
        }
        if (dialogs.remaining() != 0 || dialogs.askedCount() != 2 || LoadListIfExists(lib) != before) wrong |= 32;
        return wrong;
    });
    EXPECT_EQ(code, 0);
}

// An instParam.txt its user may write but not read: the window shows its defaults and says
// which file it could not read; closing keeps the file (its port and prisms) rather than
// write those defaults over it, and says the settings were not saved.
TEST(InstrumtformSettings, ASettingsFileThatCannotBeReadIsToldAndKeptWhole)
{
    const int code = RunAsUnprivilegedUser([] {
        App();
        TempDir program;
        const std::string file = program.file("instParam.txt");
        const std::vector<std::string> before{"1.3.1", "仪器通信与棱镜参数:", "COM5,9600,8,0,1,3",
                                              "Leica,TS30,365021,2,0,0,3000,1000", "1,0,0,0", "7,-30,0,0"};
        WriteLines(file, before);
        if (::chmod(file.c_str(), 0200) != 0) return 1;

        ManualClock clock;
        ScriptedDialogs dialogs;
        TInstrumentState state;
        int wrong = 0;
        {
            dialogs.acknowledge("读取设置文件失败！\r" + file);
            auto w = CreateProjectWindow<Tinstrumtform>(program.path(), state, TDriverServices{&clock, &dialogs},
                                                        InstrumentDriverCatalog());
            if (dialogs.remaining() != 0) wrong |= 2;
            dialogs.acknowledge("保存设置文件失败！\r" + file);
            w->close();
        }
        if (dialogs.remaining() != 0 || dialogs.askedCount() != 2) wrong |= 4;
        if (::chmod(file.c_str(), 0600) != 0 || LoadListIfExists(file) != before) wrong |= 8;
        return wrong;
    });
    EXPECT_EQ(code, 0);
}

// ---- a SET instrument that names itself differently from its box

class SetInstrumtformTest : public InstrumtformTest {
protected:
    SetInstrumtformTest() : InstrumtformTest(SelfNamingSet()) {}
    static sim::Scene SelfNamingSet()
    {
        sim::Scene s = Scene(sim::Family::Set);
        s.model = "SET2CII";
        return s;
    }
};

TEST_F(SetInstrumtformTest, TheLibraryLineIsMatchedByTheBoxesAndTheModelSurvivesReopening)
{
    WriteParam("Sokkia", "SET2C", "");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto w = Open();
        EXPECT_EQ(Text(*w, "ComboBox6"), "SET2C");
        if (round == 0) {
            Click(*w, "Button9");
            ASSERT_TRUE(state.CurrentDriver && state.CurrentDriver->Connected);
            EXPECT_EQ(state.CurrentDriver->Model, "SET2CII");
        }
        EXPECT_EQ(Text(*w, "ComboBox8"), "D20417");
        w->close();
        const auto lib = File("INSTLIB.TXT");
        ASSERT_EQ(lib.size(), 1u);
        EXPECT_EQ(SplitToList(lib[0], ',')[1], "SET2C");
        EXPECT_EQ(SplitToList(File("instParam.txt")[3], ',')[1], "SET2C");
    }

    // Stake-out data reach the instrument.
    auto w = Open();
    station.ClearRequests();
    Edit(*w, "Edit19")->setText("12.5");
    Edit(*w, "Edit22")->setText("S1");
    Click(*w, "Button1");
    ASSERT_TRUE(station.WaitForRequests(2, 2000));
    EXPECT_EQ(station.scene().stakeoutName, "S1");
    EXPECT_DOUBLE_EQ(station.scene().stakeoutX, 12.5);
}

// ---- calibration on the skip clock

class CalibrationTest : public InstrumtformTest {
protected:
    CalibrationTest() : InstrumtformTest(Slow()) { UseSkipClock(20.0); }
    static sim::Scene Slow()
    {
        sim::Scene s = Scene();
        s.distanceTimeMs = 8000;
        s.faceChangeTimeMs = 14000;
        return s;
    }
};

TEST_F(CalibrationTest, LongMeasurementsAreCappedAndTheFullTurnIsTwiceTheFaceChange)
{
    WriteParam("Leica", "TS30", "365021", "60");
    auto w = Open();
    Click(*w, "Button9");
    ASSERT_TRUE(state.CurrentDriver && state.CurrentDriver->Connected);
    station.AimAt(0, true);

    Choose(*w, "RadioButton2");
    Click(*w, "Button11");
    EXPECT_EQ(state.CurrentDriver->DistanceWaitMs, 5000);
    EXPECT_EQ(Text(*w, "Edit11"), "120.4567");

    Choose(*w, "RadioButton4");
    Click(*w, "Button11");
    EXPECT_EQ(state.CurrentDriver->FaceChangeTimeMs, 10000);
    EXPECT_EQ(state.CurrentDriver->FullTurnTimeMs, 20000);
    EXPECT_FALSE(station.scene().faceLeft);

    // A quick face change stays below the cap, rounded to whole milliseconds.
    station.Update([](sim::Scene& s) { s.faceChangeTimeMs = 1200; });
    Click(*w, "Button11");
    const int face = state.CurrentDriver->FaceChangeTimeMs;
    EXPECT_GE(face, 1000);
    EXPECT_LT(face, 10000);
    EXPECT_EQ(state.CurrentDriver->FullTurnTimeMs, 2 * face);

    // Closing writes the calibrated times.
    w->close();
    const auto f = SplitToList(File("instParam.txt")[3], ',');
    EXPECT_EQ(f[6], "5000");
    EXPECT_EQ(f[7], FloatToStrFmt(2 * face, 0, 0));
}

// ---- calibration against an instrument that stopped answering

namespace {

// The user gives up every wait.
class DecliningDialogs : public IDialogs {
public:
    int ask(const std::string&, const std::string&, DlgType, DlgButtons) override
    {
        ++asked;
        return DlgNo;
    }
    void notice(const std::string&, const std::string& text) override { notices.push_back(text); }
    bool inputQuery(const std::string&, const std::string&, std::string&) override { return false; }
    bool openFile(const std::string&, const std::string&, const std::string&, std::string&) override { return false; }
    bool saveFile(const std::string&, const std::string&, const std::string&, std::string&) override { return false; }
    bool chooseFolder(const std::string&, const std::string&, std::string&) override { return false; }

    int asked = 0;
    std::vector<std::string> notices;
};

class SilentCalibrationTest : public InstrumtformTest {
protected:
    SilentCalibrationTest()
    {
        UseSkipClock(500.0);  // the minute a face change may take passes in a tenth of a second
        dialogsInUse = &declining;
    }
    DecliningDialogs declining;
};

}  // namespace

TEST_F(SilentCalibrationTest, AFailedDistanceOrFaceChangeKeepsTheEarlierTimes)
{
    WriteParam("Leica", "TS30", "365021", "1");
    auto w = Open();
    Click(*w, "Button9");
    ASSERT_TRUE(state.CurrentDriver && state.CurrentDriver->Connected);
    TTheodoliteServer& d = *state.CurrentDriver;
    d.DistanceWaitMs = 2345;
    d.FaceChangeTimeMs = 617;
    d.FullTurnTimeMs = 1234;
    // A good reading on the page, and in the driver's reply fields.
    station.AimAt(0, true);
    Choose(*w, "RadioButton1");
    Click(*w, "Button11");
    ASSERT_EQ(Text(*w, "Edit5"), "10.203000");

    station.AddFault(sim::NoReplyTo("", -1));
    for (const char* test : {"RadioButton2", "RadioButton4"}) {
        SCOPED_TRACE(test);
        const int asked = declining.asked;
        Choose(*w, test);
        Click(*w, "Button11");
        EXPECT_EQ(Text(*w, "Edit6"), instrum::TestFailedText);
        for (const char* value : {"Edit5", "Edit9", "Edit11"}) EXPECT_EQ(Text(*w, value), "") << value;
        EXPECT_EQ(d.DistanceWaitMs, 2345);
        EXPECT_EQ(d.FaceChangeTimeMs, 617);
        EXPECT_EQ(d.FullTurnTimeMs, 1234);
        // The distance waits ask and are declined; the face change waits without a question.
        EXPECT_EQ(declining.asked > asked, test == std::string("RadioButton2"));
    }
    EXPECT_TRUE(declining.notices.empty());

    w->close();
    const auto f = SplitToList(File("instParam.txt")[3], ',');
    EXPECT_EQ(f[6], "2345");
    EXPECT_EQ(f[7], "1234");
}

// ---- the prism table

TEST_F(InstrumtformTest, PrismTableRowsAndIds)
{
    WriteParam("Leica", "TS30", "1");
    auto w = Open();
    QTableWidget* t = w->findChild<QTableWidget*>("SGRD_prism");
    QLineEdit* id = Edit(*w, "Edit14");
    const auto cell = [&](int r, int c) { return t->item(r, c) ? ToStdString(t->item(r, c)->text()) : std::string(); };

    // "+" with B7 in the box adds B8 with the former last row's corrections. The selected
    // row follows the box meanwhile, as typing into it while the table is not focused does.
    t->setCurrentCell(2, 0);
    id->setText("B7");
    EXPECT_EQ(cell(2, 0), "B7");
    Click(*w, "Button18");
    ASSERT_EQ(t->rowCount(), 4);
    EXPECT_EQ(cell(3, 0), "B8");
    EXPECT_EQ(cell(3, 1), "-30");
    EXPECT_EQ(t->currentRow(), 3);
    EXPECT_EQ(ToStdString(id->text()), "B8");

    // The up-down steps the id.
    id->setText("B");
    w->findChild<QToolButton*>("UpDown1Up")->click();
    EXPECT_EQ(ToStdString(id->text()), "C");
    id->setText("");
    w->findChild<QToolButton*>("UpDown1Down")->click();
    EXPECT_EQ(ToStdString(id->text()), "Y");

    // Moving and deleting rows; selecting a row fills the boxes without changing it.
    t->setCurrentCell(3, 0);
    Click(*w, "Button17");
    EXPECT_EQ(cell(2, 0), "Y");
    EXPECT_EQ(t->currentRow(), 2);
    t->setCurrentCell(1, 0);
    EXPECT_EQ(ToStdString(id->text()), "1");
    EXPECT_EQ(ToStdString(Edit(*w, "Edit15")->text()), "0");
    EXPECT_EQ(cell(1, 0), "1");
    EXPECT_EQ(cell(2, 1), "-30");
    Click(*w, "Button8");
    EXPECT_EQ(cell(2, 0), "1");
    Click(*w, "Button19");
    Click(*w, "Button19");
    Click(*w, "Button19");  // the last data row stays
    ASSERT_EQ(t->rowCount(), 2);

    w->close();
    EXPECT_EQ(state.PrismNames.size(), 1u);
    EXPECT_EQ(File("instParam.txt").size(), 5u);
}

// The table is taken at closing: a correction that is no number keeps the window open on
// its cell with a notice naming row and column, and nothing is written or shared. The
// hidden vertical column is shown when its cell must be mended.
TEST_F(InstrumtformTest, APrismCorrectionThatIsNoNumberKeepsTheWindowOpen)
{
    WriteLines(program.file("instParam.txt"),
               {"1.3.1", "仪器通信与棱镜参数:", "COM5,9600,8,0,1,3", "Leica,TS30,365021,2,0,0,3000,1000",
                "1,0,0,0", "2,-30,0,abc"});
    const std::vector<std::string> before = File("instParam.txt");
    state.PrismNames = {"old"};
    state.PrismCorrections = {coor_3{1, 2, 3}};
    auto w = Open();
    QTableWidget* t = w->findChild<QTableWidget*>("SGRD_prism");
    ASSERT_TRUE(t->isColumnHidden(3));
    ASSERT_TRUE(Edit(*w, "Edit18")->isHidden());

    dialogs.acknowledge("棱镜表第2行竖向改正数必须是数字!");
    EXPECT_FALSE(w->close());
    EXPECT_FALSE(t->isColumnHidden(3));
    EXPECT_FALSE(Edit(*w, "Edit18")->isHidden());
    EXPECT_EQ(t->currentRow(), 2);
    EXPECT_EQ(t->currentColumn(), 3);
    EXPECT_EQ(ToStdString(Edit(*w, "Edit18")->text()), "abc");  // the row in the boxes
    Edit(*w, "Edit18")->setText("0");
    ASSERT_EQ(ToStdString(t->item(2, 3)->text()), "0");

    // Typed through the boxes into row 2 while the table is not focused.
    Edit(*w, "Edit16")->setText("1.5a");
    ASSERT_EQ(ToStdString(t->item(2, 2)->text()), "1.5a");
    dialogs.acknowledge("棱镜表第2行横向改正数必须是数字!");
    EXPECT_FALSE(w->close());
    EXPECT_EQ(t->currentColumn(), 2);
    EXPECT_EQ(dialogs.remaining(), 0u);
    EXPECT_EQ(File("instParam.txt"), before);
    EXPECT_EQ(state.PrismNames, (std::vector<std::string>{"old"}));

    Edit(*w, "Edit16")->setText("1.5");
    EXPECT_TRUE(w->close());
    EXPECT_EQ(File("instParam.txt")[5], "2,-30,1.5,0");
    EXPECT_EQ(state.PrismNames, (std::vector<std::string>{"1", "2"}));
    const coor_3 p2 = PrismCorrection(state.PrismNames, state.PrismCorrections, "2");
    EXPECT_EQ(p2.x, -30.0);
    EXPECT_EQ(p2.y, 1.5);
    // A prism the table does not hold still gets no corrections.
    const coor_3 none = PrismCorrection(state.PrismNames, state.PrismCorrections, "B9");
    EXPECT_EQ(none.x, 0.0);
    EXPECT_EQ(none.y, 0.0);
    EXPECT_EQ(none.z, 0.0);
}

TEST_F(InstrumtformTest, MovingThroughTheFocusedTableChangesNoRow)
{
    WriteParam("Leica", "TS30", "1");
    auto w = Open();
    QTableWidget* t = w->findChild<QTableWidget*>("SGRD_prism");
    w->show();
    QApplication::setActiveWindow(w.get());
    t->setFocus();
    QApplication::processEvents();
    if (!w->PrismTableFocused()) GTEST_SKIP() << "the platform gives no focus";
    t->setCurrentCell(1, 0);
    t->setCurrentCell(2, 0);
    EXPECT_EQ(ToStdString(Edit(*w, "Edit15")->text()), "-30");
    Edit(*w, "Edit14")->setText("Q");  // a box changed while the table has the focus
    EXPECT_EQ(ToStdString(t->item(2, 0)->text()), "2");
    EXPECT_EQ(ToStdString(t->item(1, 0)->text()), "1");
    w->close();
}

// ---- a new user: no settings yet, the port typed in, the instrument chosen

TEST_F(InstrumtformTest, FirstUseTypedPortSurvivesARestart)
{
    {
        auto w = Open();
        EXPECT_EQ(Text(*w, "ComboBox5"), "COM1");  // design defaults
        EXPECT_EQ(Text(*w, "ComboBox1"), "19200");
        QComboBox* port = w->findChild<QComboBox*>("ComboBox5");
        port->setEditText(ToQString(station.devicePath()));
        QComboBox* maker = w->findChild<QComboBox*>("ComboBox7");
        maker->setCurrentIndex(0);
        emit maker->activated(0);
        QComboBox* model = w->findChild<QComboBox*>("ComboBox6");
        EXPECT_EQ(model->count(), 6);
        model->setCurrentIndex(model->findText("TS30"));
        emit model->activated(model->currentIndex());
        Click(*w, "Button9");
        EXPECT_EQ(Text(*w, "Edit6"), "连接成功!");

        station.AimAt(1, true);
        Choose(*w, "RadioButton1");
        Click(*w, "Button11");
        EXPECT_EQ(Text(*w, "Edit5"), "130.000000");
        Choose(*w, "RadioButton2");
        Click(*w, "Button11");
        EXPECT_EQ(Text(*w, "Edit11"), "85.1234");
        w->close();
    }
    // The program starts again: a fresh instrument state, the window reads what it wrote.
    state.CurrentDriver.reset();
    auto w = Open();
    EXPECT_EQ(Text(*w, "ComboBox5"), station.devicePath());
    EXPECT_EQ(Text(*w, "ComboBox1"), "19200");
    EXPECT_EQ(Text(*w, "ComboBox7"), "Leica");
    EXPECT_EQ(Text(*w, "ComboBox6"), "TS30");
    EXPECT_EQ(Text(*w, "ComboBox8"), "365021");
    Click(*w, "Button9");
    EXPECT_EQ(Text(*w, "Edit6"), "连接成功!");
}

// ---- what the window writes reads back field for field

// A mode of letters in instParam.txt is told as the window opens and the mode box keeps its
// design default; a prism id "1,2", a port "COM,5" typed into the window and a serial number
// "24,450" an instrument names itself with read back whole at the next opening instead of
// shifting every field after them.
TEST_F(InstrumtformTest, TypedCommasReadBackWholeAndAModeOfLettersIsTold)
{
    WriteLines(program.file("instParam.txt"), {"1.3.1", "仪器通信与棱镜参数:", "COM5,9600,8,2,1,3",
                                               "Leica,TS30,365021,auto,-17.5,0,3000,1000", "1,0,0,0"});
    state.CurrentDriver = std::make_unique<TTheodoliteServer>("", false, 3, TDriverServices{clock, dialogsInUse});
    state.CurrentDriver->Brand = "Leica";
    state.CurrentDriver->Model = "TS30";
    state.CurrentDriver->SerialNumber = "24,450";
    {
        dialogs.acknowledge("instParam.txt第4行测量模式必须是0到2的整数!");
        auto w = Open();
        EXPECT_EQ(dialogs.remaining(), 0u);
        EXPECT_EQ(w->ReadControls().measureMode, 2);
        EXPECT_EQ(Text(*w, "ComboBox3"), "偶校验EVEN");
        EXPECT_EQ(Text(*w, "Edit13"), "-17.5");
        EXPECT_EQ(Text(*w, "ComboBox8"), "24,450");
        w->findChild<QTableWidget*>("SGRD_prism")->item(1, 0)->setText("1,2");
        w->findChild<QComboBox*>("ComboBox5")->setEditText("COM,5");
        w->close();
    }
    const std::vector<std::string> file = File("instParam.txt");
    ASSERT_EQ(file.size(), 5u);
    EXPECT_EQ(file[2], "COM_5,9600,8,2,1,3");
    EXPECT_EQ(SplitToList(file[3], ',').size(), 8u);
    EXPECT_EQ(file[3].rfind("Leica,TS30,24_450,2,-17.5,0,", 0), 0u) << file[3];
    EXPECT_EQ(file[4], "1_2,0,0,0");
    state.CurrentDriver.reset();
    auto w = Open();
    EXPECT_EQ(Text(*w, "ComboBox5"), "COM_5");
    EXPECT_EQ(Text(*w, "ComboBox8"), "24_450");
    EXPECT_EQ(Text(*w, "Edit13"), "-17.5");
    EXPECT_EQ(Text(*w, "Edit14"), "1_2");
    w->close();
    EXPECT_EQ(state.PrismNames, (std::vector<std::string>{"1_2"}));
}
