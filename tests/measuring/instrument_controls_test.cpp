// The main window's instrument and weather controls against the simulated total station:
// connecting, the settings window "...", "设" and "取", the mode radios with target
// recognition, "照准测量" following the connection, and every one refused during a run.

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <utility>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "foundation/field_split.h"
#include "foundation/number_text.h"
#include "instrument/driver_catalog.h"
#include "instrument/ui/instrumtform.h"
#include "measuring/instrument_controls.h"
#include "measuring/ui/instrument_controls_page.h"
#include "measuring/ui/rondavo_form.h"
#include "measuring/ui/widget_access.h"
#include "tests/measuring/qt_app.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/sim/instrument_simulator.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_clocks.h"

using namespace rondavo;

namespace instrument_controls_test {

sim::Scene Scene()
{
    sim::Scene s;
    s.family = sim::Family::Tps1200;
    s.model = "TS30";
    s.serialNumber = "365021";
    s.dryTemperature = 12.34;
    s.wetTemperature = 12.34;
    s.pressure = 1013;
    s.atrOn = true;
    return s;
}

class InstrumentControlsTest : public ::testing::Test {
protected:
    InstrumentControlsTest() : station(Scene())
    {
        TestApp();
        std::ofstream(program.file("instParam.txt"), std::ios::binary)
            << "1.3.1\r\n仪器通信与棱镜参数:\r\n" << station.devicePath() << ",9600,8,0,1,3\r\n"
            << "Leica,TS30,365021,1,0,0,3000,1000\r\n1,0,0,0\r\nB2,-30,0,0\r\n";
        TRondavoServices services;
        services.dialogs = &dialogs;
        services.clock = &clock;
        services.catalog = InstrumentDriverCatalog();
        form = TrondavoForm::Create(program.path(), services);
    }

    QPushButton* Button(const char* name) { return Child<QPushButton>(form.get(), name); }
    QRadioButton* Radio(const char* name) { return Child<QRadioButton>(form.get(), name); }
    QLineEdit* Edit(const char* name) { return Child<QLineEdit>(form.get(), name); }
    std::string LabelText() { return ToStdString(Child<QLabel>(form.get(), "Label37")->text()); }
    bool LabelGreen() { return Child<QLabel>(form.get(), "Label37")->styleSheet().contains("#008000"); }
    TTheodoliteServer* Driver() { return form->Instrument().CurrentDriver.get(); }

    std::size_t Count(const std::string& request)
    {
        const auto r = station.requests();
        return static_cast<std::size_t>(std::count(r.begin(), r.end(), request));
    }

    void Connect()
    {
        Button("Button29")->click();
        ASSERT_TRUE(Driver() && Driver()->Connected);
    }

    // A run holds the driver; only whether one exists matters here.
    void PretendRun(bool on) { form->State().Run.MeasWorker = on ? reinterpret_cast<TmeasWorker*>(this) : nullptr; }

    sim::InstrumentSimulator station;
    TempDir program;
    ScriptedDialogs dialogs;
    ManualClock clock{45356.5};
    std::unique_ptr<TrondavoForm> form;
};

}  // namespace instrument_controls_test
using namespace instrument_controls_test;

TEST_F(InstrumentControlsTest, ConnectShowsTheLabelAndEnablesAiming)
{
    EXPECT_FALSE(Button("Button11")->isEnabled());
    Connect();
    EXPECT_EQ(LabelText(), "已连接TS30");
    EXPECT_TRUE(LabelGreen());
    EXPECT_TRUE(Button("Button11")->isEnabled());

    // "镜号" fills the task editors' prism box from the list the connect loaded.
    Button("Button34")->click();
    QComboBox* prisms = Child<QComboBox>(form.get(), "cmbPrismName");
    ASSERT_EQ(prisms->count(), 2);
    EXPECT_EQ(ToStdString(prisms->itemText(1)), "B2");
}

TEST_F(InstrumentControlsTest, APortWithNoAnsweringInstrumentIsShownAsSuch)
{
    // A reply that is no answer (line noise); a silent port is the settings window's test.
    station.AddFault(sim::GarbledReplyTo("5003", "\x15\x15\r\n", -1));
    Connect();
    EXPECT_EQ(LabelText(), LabelNoAnswer);
    EXPECT_FALSE(LabelGreen());
    EXPECT_EQ(ToStdString(Child<QLabel>(form.get(), "Label37")->toolTip()), ConnectNoAnswerText);
    EXPECT_FALSE(Button("Button11")->isEnabled());

    // The same through the settings window: it opens with the label not green, and the
    // main window's label says so afterwards.
    form->InstrumentControls().SetWindowRunner([&](Tinstrumtform& w) {
        EXPECT_FALSE(w.findChild<QLabel*>("LblInst")->styleSheet().contains("#008000"));
        w.findChild<QPushButton*>("Button9")->click();
        EXPECT_EQ(ToStdString(w.findChild<QLineEdit*>("Edit6")->text()), ConnectNoAnswerText);
        w.close();
    });
    Button("Button7")->click();
    ASSERT_TRUE(Driver() && Driver()->Connected);
    EXPECT_EQ(LabelText(), LabelNoAnswer);
    EXPECT_FALSE(LabelGreen());
    EXPECT_FALSE(Button("Button11")->isEnabled());
}

TEST_F(InstrumentControlsTest, WeatherFromTheInstrumentInTheEditsFormats)
{
    // Without a driver nothing happens.
    form->Instrument().CurrentDriver.reset();
    Button("Button22")->click();
    EXPECT_EQ(ToStdString(Edit("Edit3")->text()), "12.0");

    Connect();
    Button("Button22")->click();
    EXPECT_EQ(ToStdString(Edit("Edit3")->text()), "12.3");
    EXPECT_EQ(ToStdString(Edit("Edit8")->text()), "1013.0");

    // No usable reply: the edits keep their text as typed, and the user is told. (Waits
    // that time out are the drivers' tests: this clock only moves when slept.)
    const std::pair<const char*, sim::Fault> faults[] = {
        {"short", sim::CutReplyTo("2029", 14, true)},
        {"refused", sim::ErrorCodeFor("2029", 1, true)},
        {"garbled", sim::GarbledReplyTo("2029", "%R1P,0,0:0,0.658,1013,x,x")},
    };
    for (const auto& [name, fault] : faults) {
        SCOPED_TRACE(name);
        Edit("Edit3")->setText("15.5");
        Edit("Edit8")->setText("1000");
        station.AddFault(fault);
        dialogs.acknowledge(WeatherNotRead);
        Button("Button22")->click();
        EXPECT_EQ(dialogs.remaining(), 0u);
        EXPECT_EQ(ToStdString(Edit("Edit3")->text()), "15.5");
        EXPECT_EQ(ToStdString(Edit("Edit8")->text()), "1000");
    }
}

TEST_F(InstrumentControlsTest, WeatherIntoTheInstrumentOnlyFromNumbers)
{
    Connect();
    Edit("Edit3")->setText("20.5");
    Edit("Edit8")->setText(" 990.25 ");
    Button("Button3")->click();
    ASSERT_TRUE(station.WaitForRequests(1, 2000));
    EXPECT_DOUBLE_EQ(station.scene().dryTemperature, 20.5);
    EXPECT_DOUBLE_EQ(station.scene().pressure, 990.25);

    const char* broken[][2] = {{"2O.5", "990"}, {"20.5", ""}, {"", "1013"}, {"20,5", "990"}};
    for (const auto& b : broken) {
        SCOPED_TRACE(std::string(b[0]) + "|" + b[1]);
        station.ClearRequests();
        Edit("Edit3")->setText(QString::fromUtf8(b[0]));
        Edit("Edit8")->setText(QString::fromUtf8(b[1]));
        dialogs.acknowledge(WeatherNotNumber);
        Button("Button3")->click();
        EXPECT_TRUE(station.requests().empty());
    }
    EXPECT_DOUBLE_EQ(station.scene().pressure, 990.25);
}

// A number no air has is refused before anything is sent: the instrument would take it,
// and every set's own weather read would then refuse it. The air's bounds are sent.
TEST_F(InstrumentControlsTest, WeatherIntoTheInstrumentOnlyWithinTheAir)
{
    Connect();
    const char* outside[][3] = {
        {"20", "250", "气压必须在300到1600hpa之间!"},   {"20", "10130", "气压必须在300到1600hpa之间!"},
        {"20", "0", "气压必须在300到1600hpa之间!"},     {"20", "99999", "气压必须在300到1600hpa之间!"},
        {"200", "1013", "温度必须在-60到70℃之间!"},     {"-273.16", "1013", "温度必须在-60到70℃之间!"},
    };
    for (const auto& o : outside) {
        SCOPED_TRACE(std::string(o[0]) + "|" + o[1]);
        station.ClearRequests();
        Edit("Edit3")->setText(QString::fromUtf8(o[0]));
        Edit("Edit8")->setText(QString::fromUtf8(o[1]));
        dialogs.acknowledge(o[2]);
        Button("Button3")->click();
        EXPECT_EQ(dialogs.remaining(), 0u);
        EXPECT_TRUE(station.requests().empty());
        EXPECT_EQ(ToStdString(Edit("Edit8")->text()), o[1]);  // kept, to be mended
    }
    EXPECT_DOUBLE_EQ(station.scene().pressure, 1013.0);

    for (const auto& [t, p] : {std::pair{-60.0, 300.0}, std::pair{70.0, 1600.0}, std::pair{20.0, 1250.0}}) {
        SCOPED_TRACE(p);
        Edit("Edit3")->setText(QString::fromStdString(FloatToStrFmt(t, 1)));
        Edit("Edit8")->setText(QString::fromStdString(FloatToStrFmt(p, 1)));
        Button("Button3")->click();
        EXPECT_DOUBLE_EQ(station.scene().dryTemperature, t);
        EXPECT_DOUBLE_EQ(station.scene().pressure, p);
    }
}

TEST_F(InstrumentControlsTest, WeatherIntoTheInstrumentTellsWhenItWasNotTaken)
{
    Connect();
    Edit("Edit3")->setText("20.5");
    Edit("Edit8")->setText("990.25");
    // Refused before the wavelength was read (nothing set), or the setting itself refused.
    const std::pair<const char*, sim::Fault> faults[] = {
        {"wavelength refused", sim::ErrorCodeFor("2029", 1, true)},
        {"setting refused", sim::ErrorCodeFor("2028", 1)},
    };
    for (const auto& [name, fault] : faults) {
        SCOPED_TRACE(name);
        station.AddFault(fault);
        dialogs.acknowledge(WeatherNotSet);
        Button("Button3")->click();
        EXPECT_EQ(dialogs.remaining(), 0u);
        EXPECT_DOUBLE_EQ(station.scene().pressure, 1013.0);
        // The edits keep what was typed, to be set again.
        EXPECT_EQ(ToStdString(Edit("Edit8")->text()), "990.25");
    }
    EXPECT_EQ(Count("%R1Q,2028:0.658,990.250,20.50,20.50"), 1u);  // only the refused setting
}

TEST_F(InstrumentControlsTest, ModeRadiosSwitchTargetRecognitionOnlyWhenNeeded)
{
    Connect();
    ASSERT_TRUE(station.scene().atrOn);
    station.ClearRequests();

    Radio("RadioButton5")->click();  // "拉取"
    EXPECT_EQ(Driver()->MeasureMode, 1);
    EXPECT_FALSE(station.scene().atrOn);
    EXPECT_EQ(Count("%R1Q,18006:"), 1u);
    EXPECT_EQ(Count("%R1Q,18005:0"), 1u);

    Radio("RadioButton3")->click();  // "手输": already off, only asked
    EXPECT_EQ(Driver()->MeasureMode, 0);
    EXPECT_EQ(Count("%R1Q,18006:"), 2u);
    EXPECT_EQ(Count("%R1Q,18005:0"), 1u);

    Radio("RadioButton4")->click();  // "全自动"
    EXPECT_EQ(Driver()->MeasureMode, 2);
    EXPECT_TRUE(station.scene().atrOn);
    EXPECT_EQ(Count("%R1Q,18005:1"), 1u);

    Radio("RadioButton4")->click();  // again: nothing to change
    EXPECT_EQ(Count("%R1Q,18006:"), 4u);
    EXPECT_EQ(Count("%R1Q,18005:1"), 1u);

    // A new connect starts in the file's mode 1; re-clicking the checked "全自动" sets mode 2
    // and switches recognition on again.
    Connect();
    station.Update([](sim::Scene& s) { s.atrOn = false; });
    EXPECT_EQ(Driver()->MeasureMode, 1);
    ASSERT_TRUE(Radio("RadioButton4")->isChecked());
    station.ClearRequests();
    Radio("RadioButton4")->click();
    EXPECT_EQ(Driver()->MeasureMode, 2);
    EXPECT_EQ(Count("%R1Q,18005:1"), 1u);
    EXPECT_TRUE(station.scene().atrOn);
}

TEST_F(InstrumentControlsTest, ModeRadiosSayWhenTheInstrumentRefusesTargetRecognition)
{
    Connect();
    ASSERT_TRUE(station.scene().atrOn);
    station.AddFault(sim::ErrorCodeFor("18005", 1, false, 2));

    dialogs.acknowledge(AtrNotSwitchedOff);
    Radio("RadioButton5")->click();  // "拉取"
    EXPECT_EQ(Driver()->MeasureMode, 1);
    EXPECT_TRUE(station.scene().atrOn);

    station.Update([](sim::Scene& s) { s.atrOn = false; });
    dialogs.acknowledge(AtrNotSwitchedOn);
    Radio("RadioButton4")->click();  // "全自动"
    EXPECT_EQ(Driver()->MeasureMode, 2);
    EXPECT_FALSE(station.scene().atrOn);
    EXPECT_EQ(dialogs.remaining(), 0u);

    // Taken: no notice.
    Radio("RadioButton4")->click();
    EXPECT_TRUE(station.scene().atrOn);
}

TEST_F(InstrumentControlsTest, EveryControlIsRefusedWhileARunExists)
{
    Connect();
    TTheodoliteServer* held = Driver();
    PretendRun(true);
    station.ClearRequests();
    const std::string temperature = ToStdString(Edit("Edit3")->text());

    dialogs.acknowledge(RefusedDuringRun);
    Button("Button3")->click();
    dialogs.acknowledge(RefusedDuringRun);
    Button("Button22")->click();
    dialogs.acknowledge(RefusedDuringRun);
    Button("Button7")->click();
    dialogs.acknowledge(RefusedDuringRun);
    Radio("RadioButton5")->click();
    dialogs.acknowledge();
    Button("Button29")->click();

    EXPECT_TRUE(station.requests().empty());
    EXPECT_EQ(Driver(), held);
    EXPECT_EQ(Driver()->MeasureMode, 1);
    EXPECT_EQ(ToStdString(Edit("Edit3")->text()), temperature);
    // The refused radio goes back to the mode last taken.
    EXPECT_TRUE(Radio("RadioButton4")->isChecked());
    EXPECT_FALSE(Radio("RadioButton5")->isChecked());

    PretendRun(false);
    Radio("RadioButton5")->click();
    EXPECT_EQ(Driver()->MeasureMode, 1);
}

TEST_F(InstrumentControlsTest, SettingsWindowDisconnectTurnsTheLabelAndAimingOff)
{
    Connect();
    bool shown = false;
    form->InstrumentControls().SetWindowRunner([&](Tinstrumtform& w) {
        shown = true;
        // The window opens showing the connected model in green.
        EXPECT_EQ(ToStdString(w.findChild<QLabel*>("LblInst")->text()), "TS30");
        EXPECT_TRUE(w.findChild<QLabel*>("LblInst")->styleSheet().contains("#008000"));
        w.findChild<QPushButton*>("Button10")->click();
        w.close();
    });
    Button("Button7")->click();
    ASSERT_TRUE(shown);
    EXPECT_FALSE(Driver());
    EXPECT_EQ(LabelText(), "未连接");
    EXPECT_FALSE(LabelGreen());
    EXPECT_FALSE(Button("Button11")->isEnabled());

    // Without a driver the controls do nothing.
    Button("Button3")->click();
    Button("Button22")->click();
    Radio("RadioButton3")->click();
    EXPECT_EQ(ToStdString(Edit("Edit3")->text()), "12.0");
}

TEST_F(InstrumentControlsTest, SettingsWindowConnectShowsModelThenConnected)
{
    form->InstrumentControls().SetWindowRunner([&](Tinstrumtform& w) {
        w.findChild<QPushButton*>("Button9")->click();
        w.close();
    });
    Button("Button7")->click();
    ASSERT_TRUE(Driver() && Driver()->Connected);
    EXPECT_EQ(LabelText(), "TS30已连接");
    EXPECT_TRUE(LabelGreen());
    EXPECT_TRUE(Button("Button11")->isEnabled());
    // The window wrote its settings and the library line when it closed.
    EXPECT_EQ(LoadListIfExists(program.file("INSTLIB.TXT")).size(), 1u);
    EXPECT_EQ(form->Instrument().PrismNames, (std::vector<std::string>{"1", "B2"}));
}

// A port typed in the window and closed while connected goes into the library line with
// the instrument; the user mends the port later. The window opens on the port in use, so
// opening and closing it untouched changes nothing, and choosing the instrument in use in
// 编号 does not bring the library's port back either.
TEST_F(InstrumentControlsTest, TheSettingsWindowNeverPutsBackAPortThatFailed)
{
    const std::string right = station.devicePath();
    const std::string dead = program.file("ttyUSB0");  // nothing there
    const auto withWindow = [&](std::function<void(Tinstrumtform&)> body) {
        form->InstrumentControls().SetWindowRunner(std::move(body));
        Button("Button7")->click();
    };
    const auto setPort = [](Tinstrumtform& w, const std::string& port) {
        w.findChild<QComboBox*>("ComboBox5")->setEditText(ToQString(port));
    };
    const auto portShown = [](Tinstrumtform& w) {
        return ToStdString(w.findChild<QComboBox*>("ComboBox5")->currentText());
    };
    const auto fileBytes = [&](const char* name) {
        std::ifstream in(program.file(name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    Connect();

    withWindow([&](Tinstrumtform& w) {
        setPort(w, dead);
        w.close();
    });
    ASSERT_EQ(LoadListIfExists(program.file("INSTLIB.TXT")).size(), 1u);
    Button("Button29")->click();
    EXPECT_EQ(LabelText(), "未连接");

    withWindow([&](Tinstrumtform& w) {
        EXPECT_EQ(portShown(w), dead);
        setPort(w, right);
        w.close();
    });
    Button("Button29")->click();
    EXPECT_EQ(LabelText(), "已连接TS30");

    const std::string settings = fileBytes("instParam.txt");
    withWindow([&](Tinstrumtform& w) {
        EXPECT_EQ(portShown(w), right);
        EXPECT_EQ(ToStdString(w.findChild<QLabel*>("LblInst")->text()), "TS30");
        EXPECT_TRUE(w.findChild<QLabel*>("LblInst")->styleSheet().contains("#008000"));
        w.close();
    });
    EXPECT_EQ(fileBytes("instParam.txt"), settings);
    // The library line, written at that connected close, now holds the port in use.
    const std::vector<std::string> library = LoadListIfExists(program.file("INSTLIB.TXT"));
    ASSERT_EQ(library.size(), 1u);
    EXPECT_EQ(SplitToList(library[0], ',').at(8), right);
    Button("Button29")->click();
    EXPECT_EQ(LabelText(), "已连接TS30");

    // The dead port back in the library (an older build's close), the instrument in use
    // chosen again in 编号: the port in use stays.
    std::vector<std::string> stale = SplitToList(library[0], ',');
    stale[8] = dead;
    std::ofstream(program.file("INSTLIB.TXT"), std::ios::binary) << JoinList(stale, ",") << "\r\n";
    withWindow([&](Tinstrumtform& w) {
        QComboBox* serials = w.findChild<QComboBox*>("ComboBox8");
        serials->setCurrentIndex(serials->findText("365021"));
        w.ComboBox8Change();
        EXPECT_EQ(portShown(w), right);
        w.close();
    });
    EXPECT_EQ(fileBytes("instParam.txt"), settings);
    Button("Button29")->click();
    EXPECT_EQ(LabelText(), "已连接TS30");
    EXPECT_EQ(dialogs.remaining(), 0u);
}

// instParam.txt with a prism row of letters: the start-up says so and leaves the prism list
// empty, 连接仪器 says so and changes nothing, and the file stays as it is.
TEST(InstrumentControls, APrismRowOfLettersIsToldAtStartUpAndAtConnecting)
{
    TestApp();
    TempDir program;
    const std::string text = "1.3.1\r\n仪器通信与棱镜参数:\r\n/dev/null-no-such-port,9600,8,0,1,3\r\n"
                             "Leica,TS30,365021,1,0,0,3000,1000\r\n1,0,0,0\r\n2,abc,1.5a,0\r\n";
    std::ofstream(program.file("instParam.txt"), std::ios::binary) << text;
    ScriptedDialogs dialogs;
    ManualClock clock{45356.5};
    TRondavoServices services;
    services.dialogs = &dialogs;
    services.clock = &clock;
    services.catalog = InstrumentDriverCatalog();
    dialogs.acknowledge("棱镜表第2行纵向改正数必须是数字!");
    const auto form = TrondavoForm::Create(program.path(), services);
    EXPECT_EQ(dialogs.remaining(), 0u);
    EXPECT_TRUE(form->Instrument().PrismNames.empty());
    EXPECT_TRUE(form->Instrument().PrismCorrections.empty());
    ASSERT_TRUE(form->Instrument().CurrentDriver);  // the offline driver
    TTheodoliteServer* offline = form->Instrument().CurrentDriver.get();
    const std::string label = ToStdString(Child<QLabel>(form.get(), "Label37")->text());

    dialogs.acknowledge("棱镜表第2行纵向改正数必须是数字!");
    Child<QPushButton>(form.get(), "Button29")->click();
    EXPECT_EQ(dialogs.remaining(), 0u);
    EXPECT_EQ(form->Instrument().CurrentDriver.get(), offline);
    EXPECT_TRUE(form->Instrument().PrismNames.empty());
    EXPECT_EQ(ToStdString(Child<QLabel>(form.get(), "Label37")->text()), label);
    std::ifstream in(program.file("instParam.txt"), std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), text);
}

TEST(InstrumentControls, ModeFromRadiosInTheirOrder)
{
    EXPECT_EQ(ModeFromRadios(true, false, false), 0);
    EXPECT_EQ(ModeFromRadios(false, true, false), 1);
    EXPECT_EQ(ModeFromRadios(false, false, true), 2);
    EXPECT_EQ(ModeFromRadios(true, true, true), 0);
    EXPECT_EQ(ModeFromRadios(false, false, false), -1);
    EXPECT_EQ(LabelAfterSettingsWindow(nullptr).text, "未连接");
}
