// Typed values that are no numbers: refused by "开始", "继续" and the set builders of the
// task page with a notice naming the box or row, where the tolerant reader would have
// stored 0; an empty box is still read as 0 (the weather boxes: typed_weather_test).

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTableWidget>

#include <algorithm>
#include <filesystem>

#include "measuring/instrument_controls.h"
#include "measuring/station_name_rule.h"
#include "measuring/task_file.h"
#include "measuring/typed_values.h"
#include "measuring/ui/rondavo_form.h"
#include "measuring/ui/task_page.h"
#include "measuring/ui/widget_access.h"
#include "tests/measuring/qt_app.h"
#include "tests/measuring/run_fixture.h"

using namespace runtest;
using namespace rondavo;

namespace {

const TTaskSet Set111 = {"3,3,3", "P1,111,1.5,1", "P2,111,1.6,2", "P3,111,1.5,1"};

std::size_t CountOf(const std::vector<std::string>& list, const std::string& item)
{
    return static_cast<std::size_t>(std::count(list.begin(), list.end(), item));
}

std::string Repeat(const std::string& piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

}  // namespace

TEST(TypedValues, WhatCountsAsANumber)
{
    struct Case {
        const char* text;
        bool number;
    } cases[] = {
        {"", true},         {"  ", true},     {"1.5", true},     {" 1.5 ", true}, {"-0.25", true}, {"+2", true},
        {"1e2", true},      {".5", true},     {"1.5abc", false}, {"abc", false},  {"1,5", false},  {"1.5.2", false},
        {"1.6x", false},    {"1 5", false},   {"-", false},      {"Nan", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsTypedNumber(c.text), c.number) << c.text;

    // The first box that fails names itself; the prism spacing counts only when it is read.
    const TTypedRunValues good{"1.5", "12.0", "1013.0", "2", true};
    EXPECT_EQ(RunValuesRefusal(good), "");
    EXPECT_EQ(RunValuesRefusal({"", "", "", "", true}), "");
    EXPECT_EQ(RunValuesRefusal({"1.5abc", "x", "1013", "2", true}), InstHeightNotNumber);
    EXPECT_EQ(RunValuesRefusal({"1.5", "12,5", "1013", "2", true}), WeatherNotNumber);
    EXPECT_EQ(RunValuesRefusal({"1.5", "12", "1013hPa", "2", true}), WeatherNotNumber);
    EXPECT_EQ(RunValuesRefusal({"1.5", "12", "1013", "2m", true}), PrismSpacingNotNumber);
    EXPECT_EQ(RunValuesRefusal({"1.5", "12", "1013", "2m", false}), "");
    // The waits: blank is no wait, letters are refused; told after the other boxes.
    EXPECT_EQ(RunValuesRefusal({"1.5", "12", "1013", "2", true, false, "", ""}), "");
    EXPECT_EQ(RunValuesRefusal({"1.5", "12", "1013", "2", true, false, "0.5", "-1"}), "");
    EXPECT_EQ(RunValuesRefusal({"1.5", "12", "1013", "2", true, false, "1s", "1"}), WaitNotNumber);
    EXPECT_EQ(RunValuesRefusal({"1.5", "12", "1013", "2", true, false, "1", "x"}), WaitNotNumber);
    EXPECT_EQ(RunValuesRefusal({"1.5", "12", "1013", "2m", true, false, "1", "x"}), PrismSpacingNotNumber);
    EXPECT_EQ(std::string(WeatherNotNumber), "温度和气压必须是数字!");

    EXPECT_EQ(PrismHeightRefusal({{"A", "100", "1.5", "1"}, {"B", "100", "", "1"}}), "");
    EXPECT_EQ(PrismHeightRefusal({{"A", "100", "1.5", "1"}, {"B", "100", "1.6x", "1"}, {"C", "100", "y", "1"}}),
              "2行棱镜高必须是数字!");
}

// "开始" with one bad box: the notice, and no run, no request, no file, no record.
TEST(TypedValues, StartRefusesABoxThatHoldsNoNumber)
{
    struct Case {
        const char* box;
        const char* text;
        const char* notice;
    } cases[] = {
        {"Edit2", "1.5abc", "仪高必须是数字!"},
        {"Edit3", "abc", "温度和气压必须是数字!"},
        {"Edit8", "1013,2", "温度和气压必须是数字!"},
        {"Edit13", "2m", "棱镜间距必须是数字!"},  // mode 2 reads it
        {"Edit1", "1s", "等待时间必须是数字!"},
        {"Edit4", "2,5", "等待时间必须是数字!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        RunBench b;
        b.Automatic({Set111});
        b.ui.texts[c.box] = c.text;
        b.dialogs.acknowledge(c.notice);
        b.run->btnSVYClick();
        EXPECT_FALSE(b.run->RunExists());
        EXPECT_EQ(b.ui.texts["btnSVY"], "开始");
        EXPECT_TRUE(b.station->requests().empty());
        EXPECT_TRUE(b.state.SetRecords.empty());
        EXPECT_EQ(b.state.TaskList, (TarrList{Set111}));
        EXPECT_FALSE(std::filesystem::exists(b.Path("SVYBAK")));
        EXPECT_FALSE(std::filesystem::exists(b.Path("SURVEY")));
        EXPECT_EQ(b.dialogs.askedCount(), 1u);
    }
}

// After a run at ST4 the station box is emptied (or left blank) and "开始" pressed: the
// start is refused with a notice, whether the station page took the empty name or still
// holds the old one. The old name does not come back into the box, and no run, request,
// backup or numbered station file (ST4.1) follows.
TEST(TypedValues, StartRefusesAnEmptyStationName)
{
    const struct {
        const char* what;
        const char* box;
        bool taken;  // the station page took the box's text as the station name
    } cases[] = {
        {"emptied", "", true},
        {"blank", "   ", true},
        {"emptied, the old name still held", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RunBench b;
        b.Automatic({Set111});
        b.Plan({Set111}, "ST4");
        b.dialogs.acknowledge("完成任务!");
        b.run->btnSVYClick();
        ASSERT_TRUE(b.Finished());
        const std::size_t requests = b.station->requests().size();

        b.ui.texts["cmb_stnname"] = c.box;
        if (c.taken) b.state.StationName = Trim(c.box);
        b.dialogs.acknowledge("测站名为空，请先输入测站名!");
        b.run->btnSVYClick();
        EXPECT_FALSE(b.run->RunExists());
        EXPECT_EQ(b.ui.texts["btnSVY"], "开始");
        EXPECT_EQ(b.ui.texts["cmb_stnname"], c.box);
        EXPECT_EQ(b.station->requests().size(), requests);
        EXPECT_EQ(b.state.SetRecords.size(), 1u);
        EXPECT_TRUE(std::filesystem::exists(b.Path("SURVEY/ST4")));
        EXPECT_FALSE(std::filesystem::exists(b.Path("SURVEY/ST4.1")));
        EXPECT_FALSE(std::filesystem::exists(b.RunFolder("2_ST4")));
        EXPECT_EQ(b.dialogs.askedCount(), 2u);
    }
}

// A station name that one of the run's files cannot carry is refused at "开始" with a
// notice that says why, before the instrument is asked anything and before any folder or
// file is made. The station page has taken the name as it takes any typed name.
TEST(TypedValues, StartRefusesAStationNameItsFilesCannotCarry)
{
    const std::string longest = Repeat("测", 82);  // 246 bytes: every file fits
    const struct {
        const char* what;
        std::string name;
        std::string notice;
    } cases[] = {
        {"a save's temporary", ".STN_A.save-0123456789abcdef.tmp", StationNameLikeSaveTemp},
        {"86 characters", Repeat("测", 86), StationNameTooLongNotice(246)},
        {"one byte too many", longest + "A", StationNameTooLongNotice(246)},
        {"no file name", "..", StationNameNoFileName},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RunBench b;
        b.Automatic({Set111});
        b.Plan({Set111}, c.name);
        b.state.StationName = StationNameFromText(c.name);
        b.dialogs.acknowledge(c.notice);
        b.run->btnSVYClick();
        EXPECT_FALSE(b.run->RunExists());
        EXPECT_EQ(b.ui.texts["btnSVY"], "开始");
        EXPECT_EQ(b.ui.texts["cmb_stnname"], c.name);
        EXPECT_TRUE(b.station->requests().empty());
        EXPECT_TRUE(b.state.SetRecords.empty());
        EXPECT_FALSE(std::filesystem::exists(b.Path("SVYBAK")));
        EXPECT_FALSE(std::filesystem::exists(b.Path("SURVEY")));
        EXPECT_EQ(b.dialogs.askedCount(), 1u);
    }

    // The longest name admitted becomes every file of a run.
    RunBench b;
    b.Automatic({Set111});
    b.Plan({Set111}, longest);
    b.dialogs.acknowledge("完成任务!");
    b.run->btnSVYClick();
    ASSERT_TRUE(b.Finished());
    EXPECT_EQ(b.state.DataSaved, 1);
    EXPECT_TRUE(std::filesystem::exists(b.Path("SURVEY/" + longest)));
    const std::string folder = b.RunFolder("1_" + longest);
    for (const char* ext : {".B1", ".tsk", ".tk1"})
        EXPECT_TRUE(std::filesystem::exists(folder + "/" + longest + ext)) << ext;
    EXPECT_EQ(b.dialogs.askedCount(), 1u);
}

// Paused in set 1: "继续" and "重测目标" refuse a bad instrument height and leave the run
// held as it was, and so does "继续" an emptied weather box (the run reads the instrument's
// weather); an emptied instrument height then goes on, and set 2 keeps the height the run
// took at "开始" with a notice (blank is 0 only at "开始").
TEST(TypedValues, ContinueRefusesAndAnEmptiedHeightKeepsTheLast)
{
    RunBench b;
    b.Automatic({Set111, Set111});
    b.ui.texts["Edit2"] = "1.5";
    b.PauseWhen([&] { return b.ui.caption == "1/2:正:P2"; });
    b.run->btnSVYClick();
    ASSERT_TRUE(b.Parked());
    const std::size_t requests = b.station->requests().size();

    b.ui.texts["Edit2"] = "1.5abc";
    b.dialogs.acknowledge("仪高必须是数字!").acknowledge("仪高必须是数字!");
    b.run->btnSVYClick();
    b.run->btnTargetAgainClick();
    b.ui.ServeAwhile(50);
    EXPECT_EQ(b.ui.texts["btnSVY"], "继续");
    EXPECT_EQ(b.state.Run.RunState, RunGoOn);
    EXPECT_TRUE(b.run->ThreadParked());
    EXPECT_EQ(b.station->requests().size(), requests);

    for (const char* box : {"Edit2", "Edit3", "Edit8"}) b.ui.texts[box] = "";
    b.dialogs.acknowledge("温度不能为空!");
    b.run->btnSVYClick();
    b.ui.ServeAwhile(50);
    EXPECT_EQ(b.ui.texts["btnSVY"], "继续");
    EXPECT_TRUE(b.run->ThreadParked());
    EXPECT_EQ(b.station->requests().size(), requests);

    b.ui.texts["Edit3"] = "12.0";
    b.ui.texts["Edit8"] = "1013.0";
    b.dialogs.acknowledge("仪高为空，沿用上次的仪高!").acknowledge("完成任务!");
    b.run->btnSVYClick();
    ASSERT_TRUE(b.Finished());
    const TstnSurveydata& sets = b.state.SetRecords;
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_FLOAT_EQ(sets[0].instHeight, 1.5f);
    EXPECT_FLOAT_EQ(sets[1].instHeight, 1.5f);
    for (const TgeneralSurvey& t : sets[1].targets) {
        EXPECT_EQ(t.temperature, 12.0f);
        EXPECT_EQ(t.pressure, 1013.0f);
    }
    EXPECT_EQ(CountOf(b.ui.captions, "1/2:正:P2"), 1u);  // the target was not measured again
}

// "添加1测回" and "√" refuse a row whose prism height is no number: nothing is added or
// replaced, the names are not repaired, the point list is unchanged.
TEST(TypedValues, SetBuildersRefuseARowWithAPrismHeightThatIsNoNumber)
{
    TestApp();
    TempDir program;
    ScriptedDialogs dialogs;
    ManualClock clock;
    TRondavoServices services;
    services.dialogs = &dialogs;
    services.clock = &clock;
    std::unique_ptr<TrondavoForm> form = TrondavoForm::Create(program.path(), services);
    TTaskPage& page = form->TaskPage();
    auto click = [&](const char* name) { Child<QPushButton>(form.get(), name)->click(); };

    page.SetGridRows({{"A", "100", "1.5", "1"}, {"B", "100", "", "1"}});
    click("btnAdd1Set");  // an empty height is kept empty, read as 0
    ASSERT_EQ(form->State().TaskList.size(), 1u);
    EXPECT_EQ(form->State().TaskList[0], (TTaskSet{"2,0,0", "A,100,1.5,1", "B,100,,1"}));
    const TarrList tasks = form->State().TaskList;
    const std::vector<std::string> points = form->State().StationPoints;

    for (const char* button : {"btnAdd1Set", "SpeedButton3"}) {
        SCOPED_TRACE(button);
        page.SetGridRows({{"A", "100", "1.5", "1"}, {"", "100", "1.6x", "1"}, {"C", "100", "1.7", "1"}});
        dialogs.acknowledge("2行棱镜高必须是数字!");
        click(button);
        EXPECT_EQ(form->State().TaskList, tasks);
        EXPECT_EQ(form->State().StationPoints, points);
        EXPECT_EQ(CellText(Child<QTableWidget>(form.get(), "SGRD_1setTask"), 0, 2), "");  // no "T_2"
    }
    EXPECT_EQ(dialogs.remaining(), 0u);
    dialogs.discardScript();
    dialogs.answer(DlgYes);
    form->close();
}
