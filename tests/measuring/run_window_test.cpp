// The run in the real main window on the offscreen platform: the buttons start it, the
// measuring thread reaches the widgets through queued calls, and closing or destroying the
// window during a run stops the thread and joins it before anything it uses goes.

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "instrument/ui/instrumtform.h"
#include "measuring/instrument_controls.h"
#include "measuring/ui/instrument_controls_page.h"
#include "measuring/ui/rondavo_form.h"
#include "measuring/ui/run_page.h"
#include "measuring/ui/settings_pages.h"
#include "measuring/ui/widget_access.h"
#include "records/backup_restore.h"
#include "records/station_file_writer.h"
#include "tests/measuring/qt_app.h"
#include "tests/measuring/run_fixture.h"

using namespace rondavo;
using namespace runtest;

namespace run_window_test {

class RunWindowTest : public ::testing::Test {
protected:
    RunWindowTest() { TestApp(); }

    // The window with the simulated TPS1200 connected in mode 1 (the user aims), a set of
    // three targets planned and the project folder set.
    std::unique_ptr<TrondavoForm> Start()
    {
        TRondavoServices services;
        services.dialogs = &hooked;
        services.clock = &clock;
        services.catalog = InstrumentDriverCatalog();
        auto form = TrondavoForm::Create(program.path(), services);
        form->SetProjectDir(project.path());

        station = std::make_unique<sim::InstrumentSimulator>(scene);
        TInstrumentSettings s;
        s.brand = "Leica";
        s.model = "TS30";
        s.measureMode = 1;
        TPortSettings port;
        port.portName = station->devicePath();
        port.baud = 19200;
        port.byteSize = 8;
        port.replyTimeoutS = 3;
        std::string error;
        CreateInstrumentDriver(error, form->Instrument().CurrentDriver, s, port, form->Context().driverServices,
                               InstrumentDriverCatalog());
        EXPECT_EQ(error, "");

        TRondavoState& st = form->State();
        st.TaskList = {{"3,3,3", "P1,111,1.5,1", "P2,111,1.6,1", "P3,111,1.5,1"}};
        st.StationName = "STN_A";
        st.StationPoints = {"STN_A", "P1", "P2", "P3"};
        // Every prompt to aim turns the telescope there.
        hooked.onNotice = [this](const std::string& text) {
            const std::optional<TAimPrompt> prompt = AimPromptOf(text);
            if (!prompt) return;
            prompts.push_back(prompt->Label());
            AimAtPrompted(*station, scene, *prompt);
            if (prompts.size() == holdAfter) station->HoldReplies();
        };
        dialogs.allowNotices();
        return form;
    }

    // The run measures the target of prompt n (from 1) and waits for the instrument's
    // answer, which the simulator keeps back until the test lets it go: whatever the test
    // then does, the run is surely still inside that target. The window's queue serves the
    // measuring thread's steps one after another, so without the hold a slow test thread
    // may see the run only sets later, or ended.
    bool HeldAtPrompt(std::size_t n, int timeoutMs = 20000)
    {
        holdAfter = n;
        return ProcessEventsUntil([&] { return prompts.size() >= n && station->ReplyHeld(); }, timeoutMs);
    }

    // A prompt to aim has been shown: "正镜" or "倒镜" and the target, "倒镜P3".
    bool Prompted(const std::string& which) const
    {
        return std::find(prompts.begin(), prompts.end(), which) != prompts.end();
    }

    std::string Status(const TrondavoForm& f) { return ToStdString(Child<QPushButton>(&f, "btnSVYStatus")->text()); }

    TempDir program;
    TempDir project;
    ScriptedDialogs dialogs;
    HookedDialogs hooked{dialogs};
    ManualClock clock{RunDay};
    sim::Scene scene = ThreeTargets(sim::Family::Tps1200, "TS30");
    std::unique_ptr<sim::InstrumentSimulator> station;  // outlives the window's driver
    std::vector<std::string> prompts;
    std::size_t holdAfter = 0;  // the prompt after which the instrument's answers are held
};

}  // namespace run_window_test
using namespace run_window_test;

TEST_F(RunWindowTest, AWholeRunThroughTheButtons)
{
    auto form = Start();
    Child<QPushButton>(form.get(), "btnSVY")->click();
    EXPECT_TRUE(form->RunExists());
    ASSERT_TRUE(ProcessEventsUntil([&] { return !form->RunExists(); }, 20000));

    EXPECT_EQ(Status(*form), "测量就绪");
    EXPECT_EQ(ToStdString(Child<QPushButton>(form.get(), "btnSVY")->text()), "开始");
    EXPECT_EQ(ToStdString(form->windowTitle()), "导线测量");
    EXPECT_EQ(Child<QTableWidget>(form.get(), "sgrd_crntSet")->rowCount(), 1);
    const std::vector<std::string> lines = FileLines(project.path() + "/SURVEY/STN_A");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "*STN_A");
    EXPECT_EQ(lines.back().substr(0, 3), "P3,");
    EXPECT_EQ(form->State().DataSaved, 1);
    const auto asked = dialogs.asked();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().text, "完成任务!");
}

// Only a paused run lets go of its driver (the reconnect tests); while it goes on, the driver
// stays the run's.
TEST_F(RunWindowTest, ConnectingAndTheSettingsWindowAreRefusedWhileTheRunGoesOn)
{
    auto form = Start();
    bool windowShown = false;
    form->InstrumentControls().SetWindowRunner([&](Tinstrumtform&) { windowShown = true; });
    // The buttons are pressed while the prompt to aim at P2 holds the run, so the run is
    // still going on however fast or slow the machine.
    bool pressed = false;
    const std::function<void(const std::string&)> aim = hooked.onNotice;
    hooked.onNotice = [&](const std::string& text) {
        aim(text);
        if (pressed || !Prompted("正镜P2")) return;
        pressed = true;
        EXPECT_EQ(ToStdString(Child<QPushButton>(form.get(), "btnSVY")->text()), "暂停");
        TTheodoliteServer* driver = form->Instrument().CurrentDriver.get();
        Child<QPushButton>(form.get(), "Button29")->click();
        EXPECT_EQ(form->Instrument().CurrentDriver.get(), driver);  // the run's driver stays
        EXPECT_EQ(dialogs.asked().back().text, ConnectRefusedDuringRun);
        Child<QPushButton>(form.get(), "Button7")->click();
        EXPECT_FALSE(windowShown);
        EXPECT_EQ(dialogs.asked().back().text, RefusedDuringRun);
        EXPECT_EQ(form->Instrument().CurrentDriver.get(), driver);
    };
    Child<QPushButton>(form.get(), "btnSVY")->click();
    // The run was not disturbed.
    ASSERT_TRUE(ProcessEventsUntil([&] { return !form->RunExists(); }, 20000));
    EXPECT_TRUE(pressed);
    EXPECT_EQ(dialogs.asked().back().text, "完成任务!");
    EXPECT_EQ(FileLines(project.path() + "/SURVEY/STN_A").back().substr(0, 3), "P3,");
}

TEST_F(RunWindowTest, ClosingTheWindowDuringARunJoinsTheThreadAndSaves)
{
    auto form = Start();
    Child<QPushButton>(form.get(), "btnSVY")->click();
    // Inside P3 in face right, the first target of that face (the fourth prompt).
    ASSERT_TRUE(HeldAtPrompt(4));
    ASSERT_EQ(prompts.back(), "倒镜P3");
    ASSERT_TRUE(form->RunExists());

    dialogs.answer(DlgYes, std::nullopt, "退出测量吗");
    EXPECT_TRUE(form->FormClose());
    EXPECT_FALSE(form->RunExists());
    // The request the run was waiting for is answered now, to nobody.
    const std::size_t held = station->requests().size();
    station->ReleaseReplies();
    // The window saves what the run measured: face left of all three targets.
    const std::vector<std::string> lines = FileLines(project.path() + "/SURVEY/STN_A");
    ASSERT_GT(lines.size(), 8u);
    EXPECT_EQ(lines[7], "+1,1,1,1,1.5000,1,12.00,1013.00,0.00,0.00,0.00");
    EXPECT_EQ(lines[8].substr(0, 10), "0,10.20300");
    const std::size_t requests = station->requests().size();
    EXPECT_EQ(requests, held);
    form.reset();
    EXPECT_EQ(station->requests().size(), requests);
}

TEST_F(RunWindowTest, DestroyingTheWindowDuringARunStopsTheThread)
{
    // Inside P1 and inside P3, in face left.
    for (const std::size_t when : {1u, 3u}) {
        SCOPED_TRACE(when);
        prompts.clear();
        auto form = Start();
        Child<QPushButton>(form.get(), "btnSVY")->click();
        ASSERT_TRUE(HeldAtPrompt(when));
        ASSERT_TRUE(form->RunExists());
        form.reset();  // joined in the destructor; nothing it uses is gone yet
        station.reset();
    }
}

// Closed in the middle of set 2: set 1 is saved as measured, set 2 as far as it came but
// discarded, so the results are set 1's alone.
TEST_F(RunWindowTest, ClosingTheWindowMidSetSavesThatSetAsDiscarded)
{
    auto form = Start();
    TRondavoState& st = form->State();
    st.TaskList.push_back(st.TaskList.front());
    Child<QPushButton>(form.get(), "btnSVY")->click();
    // Three targets in both faces, then P1 and P2 of set 2: held inside P2.
    ASSERT_TRUE(HeldAtPrompt(8));
    ASSERT_EQ(prompts.back(), "正镜P2");
    ASSERT_TRUE(form->RunExists());

    dialogs.answer(DlgYes, std::nullopt, "退出测量吗");
    EXPECT_TRUE(form->FormClose());
    EXPECT_FALSE(form->RunExists());
    ASSERT_EQ(st.SetRecords.size(), 2u);
    EXPECT_EQ(st.SetRecords[0].status, StatusNormal);
    EXPECT_EQ(st.SetRecords[1].status, StatusDiscarded);
    const std::vector<std::string> lines = FileLines(project.path() + "/SURVEY/STN_A");
    std::vector<std::string> setLines;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i] == "=1" || lines[i] == "=2") setLines.push_back(SplitToList(lines[i + 1], ',')[0]);
    EXPECT_EQ(setLines, (std::vector<std::string>{"0", "255"}));
    const auto results = [](const std::vector<std::string>& text) {
        const auto at = std::find_if(text.begin(), text.end(), [](const std::string& l) { return !l.empty() && l[0] == '@'; });
        return std::vector<std::string>(at, text.end());
    };
    const TstnSurveydata finished = {st.SetRecords[0]};
    EXPECT_EQ(results(lines), results(StationToLines(st.StationPoints, TstnHeader{}, finished)));
    EXPECT_GT(results(lines).size(), 1u);
}

// The station box edited after set 2 (typed, and a kept name picked): the run keeps the name
// it started with, so the backups, the history, the task file and the station file are
// those of one station and the backups give the sets back in their order.
TEST_F(RunWindowTest, TheStationBoxCannotRenameARun)
{
    auto form = Start();
    TRondavoState& st = form->State();
    st.TaskList = {st.TaskList.front(), st.TaskList.front(), st.TaskList.front(), st.TaskList.front()};
    auto* box = Child<QComboBox>(form.get(), "cmb_stnname");
    const std::string runFolder = project.path() + "/SVYBAK/" + DayFolder + "/1_STN_A";
    const auto refusals = [&] {
        const auto asked = dialogs.asked();
        return std::count_if(asked.begin(), asked.end(),
                             [](const auto& q) { return q.text == StationNameFixedDuringRun; });
    };
    Child<QPushButton>(form.get(), "btnSVY")->click();

    // Six prompts to aim per set: the 13th is set 3's first target, held there.
    ASSERT_TRUE(HeldAtPrompt(13));
    ASSERT_TRUE(std::filesystem::exists(runFolder + "/STN_A.B2"));
    box->setEditText("STN_B");
    emit box->lineEdit()->editingFinished();
    EXPECT_EQ(refusals(), 1);
    EXPECT_EQ(TextOf(box), "STN_A");
    EXPECT_EQ(st.StationName, "STN_A");

    // Set 4's first target.
    holdAfter = 19;
    station->ReleaseReplies();
    ASSERT_TRUE(HeldAtPrompt(19));
    box->addItem("STN_C");
    box->setCurrentIndex(box->count() - 1);
    emit box->textActivated("STN_C");
    EXPECT_EQ(refusals(), 2);
    EXPECT_EQ(TextOf(box), "STN_A");
    station->ReleaseReplies();

    ASSERT_TRUE(ProcessEventsUntil([&] { return !form->RunExists(); }, 30000));
    EXPECT_EQ(dialogs.asked().back().text, "完成任务!");
    for (const auto& e : std::filesystem::recursive_directory_iterator(project.path())) {
        const std::string name = e.path().filename().string();
        EXPECT_EQ(name.find("STN_B"), std::string::npos) << e.path();
        EXPECT_EQ(name.find("STN_C"), std::string::npos) << e.path();
        if (e.is_regular_file() && name.rfind("STN_A.B", 0) == 0) {
            EXPECT_EQ(FileLines(e.path().string())[0], "STN_A");
        }
    }
    EXPECT_TRUE(std::filesystem::exists(runFolder + "/STN_A.B4"));
    EXPECT_FALSE(std::filesystem::exists(runFolder + "/STN_A.B5"));
    EXPECT_EQ(SplitToList(FileLines(project.path() + "/SVYBAK/" + DayFolder + "/BAKHIST.TXT").at(0), ',')[0],
              "1_STN_A");

    // The station file's sets, as the backups give them back.
    const auto sets = [](const std::vector<std::string>& text) {
        const auto from = std::find(text.begin(), text.end(), "=1");
        const auto to = std::find_if(from, text.end(), [](const std::string& l) { return !l.empty() && l[0] == '@'; });
        return std::vector<std::string>(from, to);
    };
    const std::vector<std::string> station = FileLines(project.path() + "/SURVEY/STN_A");
    ASSERT_FALSE(station.empty());
    EXPECT_EQ(station.front(), "*STN_A");
    const std::vector<std::string> restored = RestoreStationFromBackup(runFolder);
    ASSERT_FALSE(restored.empty());
    EXPECT_EQ(restored.front(), "*STN_A");
    EXPECT_EQ(sets(restored), sets(station));
    EXPECT_EQ(std::count_if(station.begin(), station.end(), [](const std::string& l) { return !l.empty() && l[0] == '='; }),
              4);

    // With the run over, the box names the next station again.
    box->setEditText("STN_B");
    emit box->lineEdit()->editingFinished();
    EXPECT_EQ(st.StationName, "STN_B");
    EXPECT_EQ(refusals(), 2);
}

// The window's components belong to the UI thread: an access from another thread (a step
// of the measuring thread that skipped its synchronous call) stops the program, naming the
// accessor. On the UI thread the same calls go through.
TEST(RunPageDeathTest, ComponentsUsedOffTheUiThreadStopTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TestApp();
    TempDir program;
    ScriptedDialogs dialogs;
    TRondavoServices services;
    services.dialogs = &dialogs;
    ManualClock clock{RunDay};
    services.clock = &clock;
    services.catalog = InstrumentDriverCatalog();
    auto form = TrondavoForm::Create(program.path(), services);
    TRunPage& page = form->RunPage();
    const struct {
        const char* accessor;
        std::function<void()> call;
    } cases[] = {
        {"Text", [&] { page.Text("btnSVY"); }},
        {"SetText", [&] { page.SetText("btnSVYStatus", "测量进行中"); }},
        {"Cell", [&] { page.Cell("sgrd_crntSet", 0, 0); }},
        {"SetCell", [&] { page.SetCell("sgrd_crntSet", 1, 0, "镜位"); }},
        {"SetVisible", [&] { page.SetVisible("Panel5", false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.accessor);
        EXPECT_DEATH(std::thread(c.call).join(), std::string("TRunPage::") + c.accessor + " called off the UI thread");
        c.call();
    }
}
