// The boxes the run reads again after "开始": the instrument height at every set, the waits
// after a target and after a set, the prism spacing and the typed readings' weather at every
// target. A box the user is retyping while the run goes on may be empty or half typed; a set
// or target never takes such a text, keeps what the run last took from the box, and the user
// is told, naming the box, once for each such text. A number typed during the run is the
// user's word and is taken. And the learning grid, whose names the user may edit during the
// run.

#include <gtest/gtest.h>

#include <filesystem>

#include "measuring/point_learning.h"
#include "measuring/set_start.h"
#include "measuring/typed_values.h"
#include "tests/measuring/run_fixture.h"

using namespace runtest;
using namespace rondavo;

namespace run_boxes_test {

const TTaskSet BoxSet = {"3,3,3", "P1,111,1.5,1", "P2,111,1.6,2", "P3,111,1.5,1"};

// The result lines of the station file (after its "@" line).
std::vector<std::string> ResultLines(const RunBench& b)
{
    const std::vector<std::string> lines = FileLines(b.Path("SURVEY/STN_A"));
    std::vector<std::string> results;
    bool after = false;
    for (const std::string& line : lines) {
        if (after) results.push_back(line);
        if (!line.empty() && line[0] == '@') after = true;
    }
    return results;
}

// The instrument height of each set's line ("=n" then "0,1.5000,...").
std::vector<std::string> SetHeights(const RunBench& b)
{
    const std::vector<std::string> lines = FileLines(b.Path("SURVEY/STN_A"));
    std::vector<std::string> heights;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (!lines[i].empty() && lines[i][0] == '=') heights.push_back(SplitToList(lines[i + 1], ',')[1]);
    return heights;
}

}  // namespace run_boxes_test

using namespace run_boxes_test;

// Automatic run of two sets; during set 1's face right the 仪高 box is retyped. Text that is
// no number, or a box emptied after it held a number, leaves set 2 at the height the run
// took, with one notice; a number typed is taken. A box blank since "开始" is a set-up of
// height 0 at every set.
TEST(RunBoxes, HeightRetypedDuringTheRun)
{
    const std::vector<std::string> kept = {
        "P1,0.000000,2,89.301500,2,120.4387,2,120.4342,1.0434,2",
        "P2,119.543715,2,92.152700,2,85.1070,2,85.0410,-3.4514,2",
        "P3,240.244800,2,88.004100,2,310.1813,2,309.9945,10.7711,2",
    };
    const char* const notNumber = "仪高不是数字，沿用上次的仪高!";
    const char* const emptied = "仪高为空，沿用上次的仪高!";
    const struct {
        const char* start;
        const char* typed;  // none: left as it is
        const char* notice;
        std::vector<std::string> heights;
        std::vector<std::string> results;  // empty: not compared
    } cases[] = {
        {"1.5", "1.5a", notNumber, {"1.5000", "1.5000"}, kept},
        {"1.5", "1,6", notNumber, {"1.5000", "1.5000"}, kept},
        {"1.5", "", emptied, {"1.5000", "1.5000"}, kept},
        {"1.5", "  ", emptied, {"1.5000", "1.5000"}, kept},
        {"1.5",
         "1.6",
         "",
         {"1.5000", "1.6000"},
         {"P1,0.000000,2,89.301500,2,120.4387,2,120.4342,1.0934,2",
          "P2,119.543715,2,92.152700,2,85.1070,2,85.0410,-3.4014,2",
          "P3,240.244800,2,88.004100,2,310.1813,2,309.9945,10.8211,2"}},
        {"", nullptr, "", {"0.0000", "0.0000"}, {}},
        {"", "x", notNumber, {"0.0000", "0.0000"}, {}},
        {" ", "1.6", "", {"0.0000", "1.6000"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.start + "' then '" + (c.typed ? c.typed : "-") + "'");
        RunBench b;
        b.Automatic({BoxSet, BoxSet});
        b.ui.texts["Edit2"] = c.start;
        b.ui.afterJob = [&b, &c, done = false]() mutable {
            if (done || !c.typed || b.ui.caption != "1/2:倒:P3") return;
            done = true;
            b.ui.texts["Edit2"] = c.typed;
        };
        if (*c.notice) b.dialogs.acknowledge(c.notice);
        b.dialogs.acknowledge("完成任务!");
        b.run->btnSVYClick();
        ASSERT_TRUE(b.Finished());
        EXPECT_EQ(SetHeights(b), c.heights);
        if (!c.results.empty()) {
            EXPECT_EQ(ResultLines(b), c.results);
        }
        EXPECT_EQ(b.dialogs.remaining(), 0u);
        if (c.typed) {
            EXPECT_EQ(b.ui.texts["Edit2"], c.typed);  // left for the user to mend
        }
    }
}

// Typed readings of one set with waits of 0.5 s after a target and 2 s after the set; from
// P2's face left on the boxes hold other texts. A wait box holding no number, or emptied,
// keeps the wait the run took (told once each, where the box is next read); numbers typed
// are taken; a box blank since "开始" waits 0 s, and keeps 0 s when it then holds no number.
TEST(RunBoxes, WaitsRetypedDuringTheRun)
{
    const char* const targetNotNumber = "测完每个方向点后的等待时间不是数字，沿用上次的等待时间!";
    const char* const setEmptied = "测完每个测回后的等待时间为空，沿用上次的等待时间!";
    const char* const setNotNumber = "测完每个测回后的等待时间不是数字，沿用上次的等待时间!";
    const struct {
        const char *start1, *start4, *typed1, *typed4;
        const char *targetNotice, *setNotice;
        double sleptMs;
    } cases[] = {
        {"0.5", "2", "0.5s", "", targetNotNumber, setEmptied, 6 * 500.0 + 2000.0},
        {"0.5", "2", "1", "3", "", "", 500.0 + 5 * 1000.0 + 3000.0},
        {"", "", "x", "2 s", targetNotNumber, setNotNumber, 0.0},
        {"", "", "", "", "", "", 0.0},
    };
    const sim::Scene scene = ThreeTargets(sim::Family::Tps1000, "TCA2003");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed1) + "/" + c.typed4);
        RunBench b;
        b.Offline();
        b.Plan({BoxSet});
        b.ui.texts["Edit1"] = c.start1;
        b.ui.texts["Edit4"] = c.start4;
        b.ui.afterJob = [&b, &c, done = false]() mutable {
            if (done || b.ui.caption != "1/1:正:P2") return;
            done = true;
            b.ui.texts["Edit1"] = c.typed1;
            b.ui.texts["Edit4"] = c.typed4;
        };
        for (int i : {0, 1}) b.Typed(scene.targets[i], true);
        if (*c.targetNotice) b.dialogs.acknowledge(c.targetNotice);  // the wait after P2
        b.Typed(scene.targets[2], true);
        for (int i : {2, 1, 0}) b.Typed(scene.targets[i], false);
        if (*c.setNotice) b.dialogs.acknowledge(c.setNotice);
        b.dialogs.acknowledge("完成任务!");
        b.run->btnSVYClick();
        ASSERT_TRUE(b.Finished());
        EXPECT_EQ(b.manual.sleptMs(), c.sleptMs);
        EXPECT_EQ(b.dialogs.remaining(), 0u);
    }
}

// The automatic mode reads the prism spacing at every target for the search windows of the
// fine aim. Retyped from P2 on: a box holding no number, or emptied, keeps the spacing the
// run took (the windows of an untouched run); a number typed is taken.
TEST(RunBoxes, PrismSpacingRetypedDuringTheRun)
{
    const auto fineAims = [](const char* start, const char* typed, const char* notice) {
        RunBench b;
        b.Automatic({BoxSet});
        b.ui.texts["Edit13"] = start;
        b.ui.afterJob = [&b, typed, done = false]() mutable {
            if (done || !typed || b.ui.caption != "1/1:正:P2") return;
            done = true;
            b.ui.texts["Edit13"] = typed;
        };
        if (*notice) b.dialogs.acknowledge(notice);
        b.dialogs.acknowledge("完成任务!");
        b.run->btnSVYClick();
        EXPECT_TRUE(b.Finished());
        EXPECT_EQ(b.dialogs.remaining(), 0u);
        std::vector<std::string> aims;
        for (const std::string& r : b.station->requests())
            if (r.rfind("%R1Q,9037:", 0) == 0) aims.push_back(r);
        return aims;
    };
    const std::vector<std::string> two = fineAims("2", nullptr, "");
    const std::vector<std::string> three = fineAims("3", nullptr, "");
    ASSERT_EQ(two.size(), 6u);
    ASSERT_NE(two, three);
    EXPECT_EQ(fineAims("2", "2m", "棱镜间距不是数字，沿用上次的棱镜间距!"), two);
    EXPECT_EQ(fineAims("2", "", "棱镜间距为空，沿用上次的棱镜间距!"), two);
    std::vector<std::string> retyped = three;
    retyped[0] = two[0];
    EXPECT_EQ(fineAims("2", "3", ""), retyped);
}

// Typed readings store the weather boxes at every target as numbers (nothing is re-reduced
// for them). Retyped from P2's face left on: a box holding no number, or emptied, keeps the
// weather the run took, told once each; numbers typed are taken.
TEST(RunBoxes, TypedReadingsWeatherRetypedDuringTheRun)
{
    const struct {
        const char *temperature, *pressure;
        std::vector<const char*> notices;
        std::string stored;
    } cases[] = {
        {"12a", "", {"温度不是数字，沿用上次的温度!", "气压为空，沿用上次的气压!"}, "12.00/1013.00"},
        {"15", "990", {}, "15.00/990.00"},
        {"-273.16", "0", {}, "-273.16/0.00"},  // no re-reduction: any number goes
    };
    const sim::Scene scene = ThreeTargets(sim::Family::Tps1000, "TCA2003");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.temperature) + "/" + c.pressure);
        RunBench b;
        b.Offline();
        b.Plan({BoxSet});
        b.ui.afterJob = [&b, &c, done = false]() mutable {
            if (done || b.ui.caption != "1/1:正:P2") return;
            done = true;
            b.ui.texts["Edit3"] = c.temperature;
            b.ui.texts["Edit8"] = c.pressure;
        };
        b.Typed(scene.targets[0], true);
        const sim::Target& p2 = scene.targets[1];
        b.dialogs.acknowledge("正镜 测量 方向值 天顶距 距离\r照准 P2 点后按 OK !");
        b.dialogs.input(FloatToStrFmt(p2.slopeDistance, 12, 4));
        for (const char* notice : c.notices) b.dialogs.acknowledge(notice);  // P2's distance stores the weather
        b.dialogs.input(Dms(p2.hz, 4)).input(Dms(p2.v, 4));
        b.Typed(scene.targets[2], true);
        for (int i : {2, 1, 0}) b.Typed(scene.targets[i], false);
        b.dialogs.acknowledge("完成任务!");
        b.run->btnSVYClick();
        ASSERT_TRUE(b.Finished());
        for (const TgeneralSurvey& t : b.state.SetRecords.at(0).targets)
            EXPECT_EQ(FloatToStrFmt(t.temperature, 2) + "/" + FloatToStrFmt(t.pressure, 2), c.stored);
        EXPECT_EQ(b.dialogs.remaining(), 0u);
    }
}

// A learned row renamed while the run goes on: the instrument would aim by itself from
// where it stands, at the target before, and store it under P3's name. The run pauses as at
// a set's start, shows the learning page, and measures P3 once the row is named again.
TEST(RunBoxes, ALearnedRowRenamedDuringTheRunPauses)
{
    RunBench b;
    b.Automatic({BoxSet});
    b.ui.afterJob = [&b, done = false]() mutable {
        if (done || b.ui.caption != "1/1:正:P2") return;
        done = true;
        b.ui.Cell("SGRD_learnpnt", 0, 3) = "P9";
    };
    b.dialogs.acknowledge(PointsMissingNotice);
    b.run->btnSVYClick();
    ASSERT_TRUE(b.Parked());
    EXPECT_EQ(b.ui.texts["btnSVY"], "继续");
    EXPECT_EQ(b.ui.shownPage, "PageControl2/tabsheet_learnpnt");

    b.ui.Cell("SGRD_learnpnt", 0, 3) = "P3";
    b.dialogs.acknowledge("完成任务!");
    b.run->btnSVYClick();
    ASSERT_TRUE(b.Finished());
    EXPECT_EQ(b.dialogs.remaining(), 0u);
    const TgeneralSurvey& p3 = b.state.SetRecords.at(0).targets.at(2);
    EXPECT_EQ(FloatToStrFmt(ReadingAt(p3, 0), 12, 4), "250.4518");
    EXPECT_EQ(FloatToStrFmt(ReadingAt(p3, ReadingsPerFace(p3)), 12, 4), "70.4518");
}

// The automatic mode learns the set's missing targets from the coordinate library at the
// set's start, with the instrument height of the set: the one the run kept, not the text
// of a box being retyped. B lies at (30, 40, -0.25) in the library, over a prism of 1.55 m
// with the instrument at 1.45 m.
TEST(RunBoxes, TheSetsLearningTakesTheHeightTheSetTook)
{
    RunBench b;
    b.Connect(ThreeTargets(sim::Family::Tps1200, "TS30"), 2);
    b.Plan({{"2,2,2", "A,111,1.600,1", "B,111,1.55,1"}});
    std::filesystem::copy_file(std::string(RONDAVO_TEST_DATA) + "/measuring/learn_lib_groups.txt",
                               b.Path("COORDLIB.TXT"));
    b.ui.FillGridRow("SGRD_learnpnt", 1, {"A", "90.0000", "89.5959", "1", "100.000", "1.700", "1.600", "1"});
    b.ui.FillGridRow("SGRD_learnpnt", 2, {"B", "", "", "", "", "", "1.550", "1"});
    b.run->Steps().ImportSetTargets = ImportRunSetTargets;
    b.ui.texts["Edit2"] = "1.45";
    b.run->Boxes = TRunBoxes(b.ui);
    b.ui.texts["Edit2"] = "1.45a";
    b.dialogs.acknowledge("仪高不是数字，沿用上次的仪高!");
    b.state.Run.CurrentSetIndex = 0;
    LoadCurrentSetTask(*b.run);
    EXPECT_FLOAT_EQ(b.state.SetRecords.at(0).instHeight, 1.45f);
    EXPECT_EQ(b.ui.Cell("SGRD_learnpnt", LearnColDirection, 2), "143.07484");
    EXPECT_EQ(b.ui.Cell("SGRD_learnpnt", LearnColZenith, 2), "90.03263");
}

// A box retyped during the run is told of whenever it holds another text the run cannot
// take than the one told of last; the same text read again stays quiet. Every box of the
// run starts at "1.5" here; what it is told with names the box and what it goes on with.
TEST(RunBoxes, EveryOtherTextTheRunCannotTakeIsToldAgain)
{
    const struct {
        const char* text;
        const char* fault;  // of the notice; none: quiet
        const char* taken;
    } steps[] = {
        {"1.5a", "不是数字", "1.5"}, {"1.5a", nullptr, "1.5"},  {"1,6", "不是数字", "1.5"},
        {"1,6", nullptr, "1.5"},     {"", "为空", "1.5"},       {"", nullptr, "1.5"},
        {"1.5a", "不是数字", "1.5"},  // an earlier text again is another than the last
        {"1.6", nullptr, "1.6"},     {"1.5a", "不是数字", "1.6"},  // told again once one was taken
    };
    const struct {
        TRunBoxId id;
        const char* control;
        const char* name;
        const char* kept;
    } boxes[] = {
        {TRunBoxId::InstHeight, "Edit2", "仪高", "仪高"},
        {TRunBoxId::TargetWait, "Edit1", "测完每个方向点后的等待时间", "等待时间"},
        {TRunBoxId::SetWait, "Edit4", "测完每个测回后的等待时间", "等待时间"},
        {TRunBoxId::PrismSpacing, "Edit13", "棱镜间距", "棱镜间距"},
        {TRunBoxId::Temperature, "Edit3", "温度", "温度"},
        {TRunBoxId::Pressure, "Edit8", "气压", "气压"},
    };
    for (const auto& box : boxes) {
        SCOPED_TRACE(box.control);
        TTestRunUi ui;
        ScriptedDialogs dialogs;
        dialogs.allowNotices();
        ui.texts[box.control] = "1.5";
        TRunBoxes run(ui);
        for (const auto& step : steps) {
            SCOPED_TRACE(std::string("'") + step.text + "'");
            ui.texts[box.control] = step.text;
            const std::size_t before = dialogs.askedCount();
            EXPECT_EQ(run.Take(box.id, ui, dialogs), step.taken);
            if (!step.fault) {
                EXPECT_EQ(dialogs.askedCount(), before);
                continue;
            }
            ASSERT_EQ(dialogs.askedCount(), before + 1);
            EXPECT_EQ(dialogs.asked().back().text,
                      std::string(box.name) + step.fault + "，沿用上次的" + box.kept + "!");
        }
    }
}

// The weather boxes of the modes that read the instrument's weather: the same, with a value
// no air has as a third fault. The stored value is the one the box last gave.
TEST(RunBoxes, EveryOtherWeatherTheRunCannotTakeIsToldAgain)
{
    const struct {
        const char* temperature;
        const char* pressure;
        const char* notice;  // none: quiet
        const char* stored;
    } steps[] = {
        {"12a", "1013.0", "温度不是数字，沿用上次的温度!", "12.0/1013.0"},
        {"12a", "1013.0", nullptr, "12.0/1013.0"},
        {"12,5", "1013.0", "温度不是数字，沿用上次的温度!", "12.0/1013.0"},
        {"99", "1013.0", "温度不在-60到70℃之间，沿用上次的温度!", "12.0/1013.0"},
        {"99", "1013,5", "气压不是数字，沿用上次的气压!", "12.0/1013.0"},
        {"99", "1013,5", nullptr, "12.0/1013.0"},
        {"", "", "温度为空，沿用上次的温度!\r\n气压为空，沿用上次的气压!", "12.0/1013.0"},
        {"15", "1000", nullptr, "15.0/1000.0"},
        {"99", "1000", "温度不在-60到70℃之间，沿用上次的温度!", "15.0/1000.0"},
    };
    TBoxWeather weather("12.0", "1013.0");
    float temperature = 0.0f;
    float pressure = 0.0f;
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.temperature) + "/" + step.pressure);
        EXPECT_EQ(weather.Take(step.temperature, step.pressure, temperature, pressure),
                  step.notice ? step.notice : "");
        EXPECT_EQ(FloatToStrFmt(temperature, 1) + "/" + FloatToStrFmt(pressure, 1), step.stored);
    }
}

// 仪高 retyped during a run of three sets as "1.5a", then as "1,6" (meaning 1.6): each is
// told of when the next set reads the box, and every set keeps 1.5 while the box shows "1,6".
TEST(RunBoxes, HeightRetypedWronglyTwiceIsToldTwice)
{
    RunBench b;
    b.Automatic({BoxSet, BoxSet, BoxSet});
    b.ui.texts["Edit2"] = "1.5";
    b.ui.afterJob = [&b] {
        if (b.ui.caption == "1/3:倒:P3") b.ui.texts["Edit2"] = "1.5a";
        if (b.ui.caption == "2/3:倒:P3") b.ui.texts["Edit2"] = "1,6";
    };
    b.dialogs.acknowledge("仪高不是数字，沿用上次的仪高!");
    b.dialogs.acknowledge("仪高不是数字，沿用上次的仪高!");
    b.dialogs.acknowledge("完成任务!");
    b.run->btnSVYClick();
    ASSERT_TRUE(b.Finished());
    EXPECT_EQ(b.dialogs.remaining(), 0u);
    EXPECT_EQ(SetHeights(b), (std::vector<std::string>{"1.5000", "1.5000", "1.5000"}));
    EXPECT_EQ(b.ui.texts["Edit2"], "1,6");
}
