// The instrument goes away in the middle of a run (switched off, cable pulled) and comes
// back on another line: during the pause the run lets go of its driver, "连接仪器" or the
// settings window connect the new one, and the run goes on with it to the end. What lands
// in the project folder must be what a run without the fault writes.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include <QLabel>
#include <QPushButton>

#include "instrument/driver_catalog.h"
#include "instrument/driver_factory.h"
#include "instrument/ui/instrumtform.h"
#include "measuring/instrument_controls.h"
#include "measuring/ui/instrument_controls_page.h"
#include "measuring/ui/rondavo_form.h"
#include "measuring/ui/run_page.h"
#include "measuring/ui/widget_access.h"
#include "tests/measuring/qt_app.h"
#include "tests/measuring/run_fixture.h"

using namespace rondavo;
using namespace runtest;

namespace reconnect_test {

constexpr char AngleRequest[] = "%R1Q,2108:1000";
constexpr char WeatherRequest[] = "%R1Q,2029:";
constexpr char LostNotice[] = "仪器没有应答，测量暂停!";

enum class Via { ConnectButton, SettingsWindow };

// What goes wrong on one line, and how the next line is connected.
struct Outage {
    std::string request;  // the line closes on this request ...
    int skip = 0;         // ... after letting this many of them through
    bool userPause = false;  // instead: the user pauses at the prompt to aim at P2 of set 2
    Via via = Via::ConnectButton;
};

using Files = std::map<std::string, std::vector<std::string>>;

// Clock times in the files differ with the waits a run made; everything else must not.
std::string WithoutTimes(std::string line)
{
    for (std::size_t i = 0; i + 8 <= line.size(); ++i) {
        const auto digit = [&](std::size_t k) { return line[i + k] >= '0' && line[i + k] <= '9'; };
        if (digit(0) && digit(1) && line[i + 2] == ':' && digit(3) && digit(4) && line[i + 5] == ':' && digit(6) &&
            digit(7))
            line.replace(i, 8, "hh:mm:ss");
    }
    return line;
}

class ReconnectRunTest : public ::testing::Test {
protected:
    ReconnectRunTest() { TestApp(); }

    // instParam.txt for the newest line; the settings' mode is not the run's.
    void PointSettingsAt(const sim::InstrumentSimulator& line, int mode)
    {
        std::ofstream(program.file("instParam.txt"), std::ios::binary)
            << "1.3.1\r\n仪器通信与棱镜参数:\r\n" << line.devicePath() << ",19200,8,0,1,3\r\n"
            << "Leica,TS30,365021," << mode << ",0,0,3000,1000\r\n1,0,0,0\r\n";
    }

    sim::InstrumentSimulator& NewLine()
    {
        lines.push_back(std::make_unique<sim::InstrumentSimulator>(scene));
        return *lines.back();
    }

    // The window connected through "连接仪器" in mode 1 (the user aims), two sets of three
    // targets planned, every prompt to aim turning the newest line's telescope there.
    std::unique_ptr<TrondavoForm> Open(const std::string& projectDir)
    {
        TRondavoServices services;
        services.dialogs = &hooked;
        services.clock = &clock;
        services.catalog = InstrumentDriverCatalog();
        auto form = TrondavoForm::Create(program.path(), services);
        form->SetProjectDir(projectDir);
        PointSettingsAt(*lines.back(), 1);
        Child<QPushButton>(form.get(), "Button29")->click();
        EXPECT_EQ(Label(*form), "已连接TS30");

        TRondavoState& st = form->State();
        const TTaskSet set = {"3,3,3", "P1,111,1.5,1", "P2,111,1.6,1", "P3,111,1.5,1"};
        st.TaskList = {set, set};
        st.StationName = "STN_A";
        st.StationPoints = {"STN_A", "P1", "P2", "P3"};
        hooked.onNotice = [this](const std::string& text) {
            const std::optional<TAimPrompt> prompt = AimPromptOf(text);
            if (!prompt) return;
            prompts.push_back(prompt->Label());
            AimAtPrompted(*lines.back(), scene, *prompt);
            if (onPrompt) onPrompt();
        };
        dialogs.allowNotices();
        return form;
    }

    static std::string Label(const TrondavoForm& f) { return ToStdString(Child<QLabel>(&f, "Label37")->text()); }
    static TMeasRun& Run(TrondavoForm& f) { return f.RunPage().Run(); }
    static QPushButton* Button(TrondavoForm& f, const char* name) { return Child<QPushButton>(&f, name); }

    bool Noticed(const std::string& text, std::size_t from) const
    {
        const auto asked = dialogs.asked();
        for (std::size_t i = from; i < asked.size(); ++i)
            if (asked[i].text == text) return true;
        return false;
    }

    // Every file of the project folder, by its path inside it.
    static Files FilesOf(const std::string& dir)
    {
        Files files;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
            if (!e.is_regular_file()) continue;
            std::vector<std::string> text;
            for (const std::string& line : FileLines(e.path().string())) text.push_back(WithoutTimes(line));
            files[std::filesystem::relative(e.path(), dir).string()] = text;
        }
        return files;
    }

    Files CleanRun()
    {
        TempDir project;
        NewLine();
        auto form = Open(project.path());
        Button(*form, "btnSVY")->click();
        EXPECT_TRUE(ProcessEventsUntil([&] { return !form->RunExists(); }, 30000));
        return FilesOf(project.path());
    }

    // The line closes on the outage's request, or the user pauses at the eighth prompt to
    // aim (P2 of set 2 in face left), inside the step that measures that target.
    void Arm(TrondavoForm& form, const Outage& o)
    {
        if (o.userPause) {
            onPrompt = [this, &form] {
                if (prompts.size() != 8) return;
                onPrompt = nullptr;
                Button(form, "btnSVY")->click();  // 暂停
            };
            return;
        }
        sim::Fault close = sim::CloseOn(o.request);
        close.skip = o.skip;
        lines.back()->AddFault(close);
    }

    // Waits for the pause, checks what the window shows then, connects a new line (next
    // armed on it) and goes on.
    void Reconnect(TrondavoForm& form, const Outage& o, const Outage* next, std::size_t askedBefore)
    {
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return (o.userPause || Noticed(LostNotice, askedBefore)) && Run(form).ThreadParked(); }, 30000));
        EXPECT_EQ(ToStdString(Button(form, "btnSVY")->text()), "继续");
        if (!o.userPause) {
            EXPECT_EQ(Label(form).find("已连接"), std::string::npos) << Label(form);
            EXPECT_FALSE(Button(form, "Button11")->isEnabled());
        }
        sim::InstrumentSimulator& oldLine = *lines.back();
        // The settings give mode 2; the run goes on in its own mode 1.
        PointSettingsAt(NewLine(), 2);
        if (next) Arm(form, *next);
        const std::size_t refusalsBefore = dialogs.asked().size();
        if (o.via == Via::ConnectButton) {
            Button(form, "Button29")->click();
            EXPECT_EQ(Label(form), "已连接TS30");
        } else {
            bool shown = false;
            form.InstrumentControls().SetWindowRunner([&](Tinstrumtform& w) {
                shown = true;
                w.findChild<QPushButton*>("Button9")->click();
                w.close();
            });
            Button(form, "Button7")->click();
            EXPECT_TRUE(shown);
            EXPECT_EQ(Label(form), "TS30已连接");
        }
        EXPECT_FALSE(Noticed(ConnectRefusedDuringRun, refusalsBefore));
        EXPECT_FALSE(Noticed(RefusedDuringRun, refusalsBefore));
        ASSERT_NE(form.Instrument().CurrentDriver.get(), nullptr);
        EXPECT_EQ(form.Instrument().CurrentDriver->MeasureMode, 2);
        retired.push_back({&oldLine, oldLine.requests().size()});
        Button(form, "btnSVY")->click();  // 继续
        EXPECT_EQ(form.Instrument().CurrentDriver->MeasureMode, 1);
        EXPECT_FALSE(lines.back()->scene().atrOn);  // recognition follows the run's mode
        EXPECT_EQ(ToStdString(Button(form, "btnSVY")->text()), "暂停");
    }

    TempDir program;
    ScriptedDialogs dialogs;
    HookedDialogs hooked{dialogs};
    ManualClock clock{RunDay};
    sim::Scene scene = ThreeTargets(sim::Family::Tps1200, "TS30");
    std::vector<std::unique_ptr<sim::InstrumentSimulator>> lines;  // outlive the window's drivers
    std::vector<std::string> prompts;
    std::function<void()> onPrompt;
    // Lines connected away from, with the requests they had then.
    std::vector<std::pair<const sim::InstrumentSimulator*, std::size_t>> retired;
};

TEST_F(ReconnectRunTest, ARunGoesOnWithTheNewlyConnectedInstrumentAndSavesWhatACleanRunSaves)
{
    scene.serialNumber = "365021";
    const Files clean = CleanRun();
    ASSERT_GT(clean.size(), 3u);
    ASSERT_TRUE(clean.count("SURVEY/STN_A"));
    // The angle requests of set 1: the line closes at the second of set 2 (P2 in face left).
    const std::vector<std::string> log = lines.front()->requests();
    const auto starts = [](const char* prefix) {
        return [prefix](const std::string& q) { return q.rfind(prefix, 0) == 0; };
    };
    const auto weather = std::find_if(log.begin(), log.end(), starts(WeatherRequest));
    ASSERT_NE(weather, log.end());
    const int set1Angles = static_cast<int>(std::count_if(log.begin(), weather, starts(AngleRequest)));
    ASSERT_EQ(set1Angles, 6);

    const Outage inTarget{AngleRequest, set1Angles + 1, false, Via::ConnectButton};
    const Outage inWeather{WeatherRequest, 1, false, Via::SettingsWindow};
    const Outage paused{"", 0, true, Via::ConnectButton};
    const struct {
        const char* name;
        std::vector<Outage> outages;
    } cases[] = {
        {"the line closes during a target", {inTarget}},
        {"the line closes during the set-end weather read", {inWeather}},
        {"both, the second on the line connected after the first",
         {inTarget, Outage{WeatherRequest, 0, false, Via::ConnectButton}}},
        {"the user pauses inside a target and connects another line", {paused}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir project;
        prompts.clear();
        onPrompt = nullptr;
        retired.clear();
        NewLine();
        auto form = Open(project.path());
        Arm(*form, c.outages.front());
        Button(*form, "btnSVY")->click();
        for (std::size_t i = 0; i < c.outages.size() && !HasFatalFailure(); ++i) {
            const Outage* next = i + 1 < c.outages.size() ? &c.outages[i + 1] : nullptr;
            Reconnect(*form, c.outages[i], next, dialogs.asked().size());
        }
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(ProcessEventsUntil([&] { return !form->RunExists(); }, 30000));
        EXPECT_EQ(dialogs.asked().back().text, "完成任务!");
        // Nothing went to a line after the next one was connected.
        for (const auto& [line, requests] : retired) EXPECT_EQ(line->requests().size(), requests);
        const Files files = FilesOf(project.path());
        EXPECT_EQ(files.size(), clean.size());
        for (const auto& [path, text] : clean) {
            SCOPED_TRACE(path);
            const auto found = files.find(path);
            ASSERT_NE(found, files.end());
            EXPECT_EQ(found->second, text);
        }
        onPrompt = nullptr;
    }
}

// The settings window disconnects and nothing is connected: the run cannot go on, and the
// buttons that go on change nothing, until an instrument is connected again.
TEST_F(ReconnectRunTest, WithoutADriverThePausedRunWaitsForAConnection)
{
    scene.serialNumber = "365021";
    TempDir project;
    NewLine();
    auto form = Open(project.path());
    Arm(*form, Outage{"", 0, true, Via::ConnectButton});
    Button(*form, "btnSVY")->click();
    ASSERT_TRUE(ProcessEventsUntil([&] { return prompts.size() >= 8 && Run(*form).ThreadParked(); }, 30000));
    form->InstrumentControls().SetWindowRunner([&](Tinstrumtform& w) {
        w.findChild<QPushButton*>("Button10")->click();  // 断开
        w.close();
    });
    Button(*form, "Button7")->click();
    ASSERT_FALSE(form->Instrument().CurrentDriver);
    EXPECT_EQ(Label(*form), "未连接");

    const char* refused = "仪器未连接，不能继续测量!";
    for (const char* name : {"btnSVY", "btnTargetAgain", "btnSetAgain", "BtnSetCancel"}) {
        SCOPED_TRACE(name);
        const std::size_t before = dialogs.asked().size();
        Button(*form, name)->click();
        EXPECT_TRUE(Noticed(refused, before));
        EXPECT_EQ(form->State().Run.RunState, RunGoOn);
        EXPECT_EQ(ToStdString(Button(*form, "btnSVY")->text()), "继续");
        EXPECT_TRUE(Run(*form).ThreadParked());
    }

    PointSettingsAt(NewLine(), 2);
    Button(*form, "Button29")->click();
    Button(*form, "btnSVY")->click();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !form->RunExists(); }, 30000));
    EXPECT_EQ(dialogs.asked().back().text, "完成任务!");
    ASSERT_EQ(form->State().SetRecords.size(), 2u);
    EXPECT_EQ(form->State().SetRecords[1].status, StatusNormal);
}

// The fully automatic run on the bench, connected anew through the steps of "连接仪器" (the
// run lets go, the factory replaces the driver): the new driver comes in mode 1 as its
// settings say, with recognition off, and the run goes on turning and aiming by itself.
TEST(ReconnectRun, AnAutomaticRunGoesOnInItsOwnModeWithRecognitionOn)
{
    sim::Scene scene = ThreeTargets(sim::Family::Tps1200, "TS30");
    scene.atrOn = false;
    sim::InstrumentSimulator next(scene);  // outlives the bench's driver
    RunBench b(true);
    const rondavo::TTaskSet set = {"3,3,3", "P1,111,1.5,1", "P2,111,1.6,2", "P3,111,1.5,1"};
    b.Automatic({set, set});
    b.ui.limits.Edit5 = "2";
    // Set 1 takes eight angle requests (with its closing direction); the line goes at the
    // first of set 2.
    sim::Fault close = sim::CloseOn(AngleRequest);
    close.skip = 8;
    b.station->AddFault(close);
    b.dialogs.acknowledge(LostNotice);
    b.run->btnSVYClick();
    ASSERT_TRUE(b.Parked());

    ASSERT_TRUE(b.run->LetDriverChange());
    TInstrumentSettings s;
    s.brand = "Leica";
    s.model = "TS30";
    s.serialNumber = "0";
    s.prismConstantMm = -17.5;
    s.ppm = 3.2;
    s.measureMode = 1;
    TPortSettings port;
    port.portName = next.devicePath();
    port.baud = 19200;
    port.byteSize = 8;
    port.replyTimeoutS = 3;
    std::string error;
    CreateInstrumentDriver(error, b.instrument.CurrentDriver, s, port, TDriverServices{b.clock, &b.hooked},
                           InstrumentDriverCatalog());
    ASSERT_EQ(error, "");
    b.run->btnSVYClick();
    EXPECT_EQ(b.instrument.CurrentDriver->MeasureMode, 2);
    EXPECT_TRUE(next.scene().atrOn);

    b.dialogs.acknowledge("完成任务!");
    ASSERT_TRUE(b.Finished());
    ExpectFile(b.Path("SURVEY/STN_A"), "tps1200_station.txt");
    ExpectFile(b.RunFolder() + "/STN_A.B1", "tps1200_B1.txt");
    ExpectFile(b.RunFolder() + "/STN_A.B2", "tps1200_B2.txt");
}

}  // namespace reconnect_test
