// The weather boxes 温度(℃) (Edit3) and 气压(hpa) (Edit8) in the modes that read the
// instrument's weather: every distance is re-reduced from the set's weather to the target's
// typed one, so a box that is blank or holds a value no air has is refused at "开始" and
// never stored at a target during the run. Typed readings (mode 0) take the boxes as before.

#include <gtest/gtest.h>

#include <filesystem>

#include "instrument/weather_range.h"
#include "measuring/instrument_controls.h"
#include "measuring/typed_values.h"
#include "measuring/typed_weather.h"
#include "tests/measuring/run_fixture.h"

using namespace runtest;
using namespace rondavo;

namespace typed_weather_test {

const TTaskSet WeatherSet = {"3,3,3", "P1,111,1.5,1", "P2,111,1.6,2", "P3,111,1.5,1"};

// The weather every target with distances stored, set by set ("12.00/1013.00").
std::vector<std::vector<std::string>> StoredWeather(const TstnSurveydata& sets)
{
    std::vector<std::vector<std::string>> weather;
    for (const Tgeneral1Set& set : sets) {
        weather.emplace_back();
        for (const TgeneralSurvey& t : set.targets)
            if (t.nS > 0) weather.back().push_back(FloatToStrFmt(t.temperature, 2) + "/" + FloatToStrFmt(t.pressure, 2));
    }
    return weather;
}

std::vector<std::string> Times(int n, const std::string& weather) { return std::vector<std::string>(n, weather); }

}  // namespace typed_weather_test

using namespace typed_weather_test;

TEST(TypedWeather, BoxesMustHoldAirWeather)
{
    const char* const cold = "温度必须在-60到70℃之间!";
    const char* const thin = "气压必须在300到1600hpa之间!";
    const struct {
        const char* temperature;
        const char* pressure;
        std::string notice;
    } cases[] = {
        {"12.0", "1013.0", ""},
        {"-5", "850", ""},
        {" 35 ", " 1450 ", ""},  // a deep mine
        {"-60", "300", ""},
        {"70", "1600", ""},
        {"", "1013", "温度不能为空!"},
        {"  ", "1013", "温度不能为空!"},
        {"", "", "温度不能为空!"},  // the temperature is named first
        {"12", "", "气压不能为空!"},
        {"12", " \t", "气压不能为空!"},
        {"-60.01", "1013", cold},
        {"-273.16", "1013", cold},
        {"200", "1013", cold},
        {"12", "0", thin},
        {"12", "299.99", thin},
        {"12", "1600.01", thin},
        {"12", "250", thin},
        {"12", "10130", thin},
        {"12", "99999", thin},
        {"12", "-1013", thin},
        {"abc", "1013", WeatherNotNumber},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.temperature) + "|" + c.pressure);
        EXPECT_EQ(TypedWeatherRefusal(c.temperature, c.pressure), c.notice);
        // The run's boxes: the weather counts only in the modes that read the instrument's.
        EXPECT_EQ(RunValuesRefusal({"1.5", c.temperature, c.pressure, "2", true, true}), c.notice);
    }

    // Typed readings: blank and any number go on as before, letters do not.
    EXPECT_EQ(RunValuesRefusal({"1.5", "", "", "", false, false}), "");
    EXPECT_EQ(RunValuesRefusal({"1.5", "-273.16", "0", "", false, false}), "");
    EXPECT_EQ(RunValuesRefusal({"1.5", "12", "1013hPa", "", false, false}), WeatherNotNumber);
    // The instrument height is still named before the weather.
    EXPECT_EQ(RunValuesRefusal({"1.5abc", "", "", "2", true, true}), InstHeightNotNumber);
}

// "开始" in the modes that read the instrument's weather, with one weather box blank or out
// of the air's range: the notice names it, and no run, request, record or file follows.
TEST(TypedWeather, StartRefusesWeatherNoAirHas)
{
    const struct {
        int mode;
        const char* box;
        const char* text;
        const char* notice;
    } cases[] = {
        {2, "Edit8", "", "气压不能为空!"},
        {2, "Edit8", "   ", "气压不能为空!"},
        {2, "Edit8", "0", "气压必须在300到1600hpa之间!"},
        {2, "Edit8", "99999", "气压必须在300到1600hpa之间!"},
        {2, "Edit3", "", "温度不能为空!"},
        {2, "Edit3", "-273.16", "温度必须在-60到70℃之间!"},
        {2, "Edit3", "200", "温度必须在-60到70℃之间!"},
        {1, "Edit8", "0", "气压必须在300到1600hpa之间!"},
        {1, "Edit3", "", "温度不能为空!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.box + " '" + c.text + "'");
        RunBench b;
        if (c.mode == 2) {
            b.Automatic({WeatherSet});
        } else {
            b.Connect(ThreeTargets(sim::Family::Tps1200, "TS30"), c.mode);
            b.Prisms();
            b.Plan({WeatherSet});
        }
        b.ui.texts[c.box] = c.text;
        b.dialogs.acknowledge(c.notice);
        b.run->btnSVYClick();
        EXPECT_FALSE(b.run->RunExists());
        EXPECT_EQ(b.ui.texts["btnSVY"], "开始");
        EXPECT_TRUE(b.station->requests().empty());
        EXPECT_TRUE(b.state.SetRecords.empty());
        EXPECT_FALSE(std::filesystem::exists(b.Path("SVYBAK")));
        EXPECT_FALSE(std::filesystem::exists(b.Path("SURVEY")));
        EXPECT_EQ(b.dialogs.askedCount(), 1u);
        EXPECT_EQ(b.ui.texts[c.box], c.text);  // left for the user to mend
    }
}

// Plausible weather runs and is stored at every target; typed readings still run with the
// boxes blank (nothing is re-reduced for them) and store 0 as before.
TEST(TypedWeather, PlausibleWeatherAndTypedReadingsRun)
{
    for (const auto& [t, p, stored] : {std::tuple{"12.0", "1013.0", "12.00/1013.00"},
                                      std::tuple{"-5", "850", "-5.00/850.00"}}) {
        SCOPED_TRACE(stored);
        RunBench b;
        b.Automatic({WeatherSet});
        b.ui.texts["Edit3"] = t;
        b.ui.texts["Edit8"] = p;
        b.dialogs.acknowledge("完成任务!");
        b.run->btnSVYClick();
        ASSERT_TRUE(b.Finished());
        EXPECT_EQ(StoredWeather(b.state.SetRecords), (std::vector<std::vector<std::string>>{Times(3, stored)}));
        EXPECT_TRUE(std::filesystem::exists(b.Path("SURVEY/STN_A")));
    }

    RunBench typed;
    typed.Offline();
    typed.Prisms();
    typed.Plan({WeatherSet});
    typed.ui.texts["Edit3"] = "";
    typed.ui.texts["Edit8"] = "  ";
    const sim::Scene scene = ThreeTargets(sim::Family::Tps1000, "TCA2003");
    for (int i : {0, 1, 2}) typed.Typed(scene.targets[i], true);
    for (int i : {2, 1, 0}) typed.Typed(scene.targets[i], false);
    typed.dialogs.acknowledge("完成任务!");
    typed.run->btnSVYClick();
    ASSERT_TRUE(typed.Finished());
    EXPECT_EQ(StoredWeather(typed.state.SetRecords), (std::vector<std::vector<std::string>>{Times(3, "0.00/0.00")}));
}

// After set 1 one box is emptied (the user clearing it to type a new reading) or holds a
// value no air has. The targets of set 2 keep the weather the run last took from the box,
// and the user is told once, naming the box: the script holds no second notice.
TEST(TypedWeather, ABoxWithoutWeatherDuringTheRunIsNotStored)
{
    const struct {
        const char* box;
        const char* text;
        const char* notice;
    } cases[] = {
        {"Edit8", "", "气压为空，沿用上次的气压!"},
        {"Edit8", "0", "气压不在300到1600hpa之间，沿用上次的气压!"},
        {"Edit8", "99999", "气压不在300到1600hpa之间，沿用上次的气压!"},
        {"Edit3", "200", "温度不在-60到70℃之间，沿用上次的温度!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " '" + c.text + "'");
        RunBench b;
        b.Automatic({WeatherSet, WeatherSet});
        b.ui.afterJob = [&b, &c, done = false]() mutable {
            if (done || b.state.SetRecords.size() < 2) return;
            done = true;
            b.ui.texts[c.box] = c.text;
        };
        b.dialogs.acknowledge(c.notice).acknowledge("完成任务!");
        b.run->btnSVYClick();
        ASSERT_TRUE(b.Finished());
        ASSERT_EQ(b.state.SetRecords.size(), 2u);
        for (const Tgeneral1Set& set : b.state.SetRecords) {
            EXPECT_TRUE(IsAirWeather(set.temperature, set.pressure));  // the instrument's
            for (const TgeneralSurvey& t : set.targets) EXPECT_TRUE(IsAirWeather(t.temperature, t.pressure));
        }
        EXPECT_EQ(StoredWeather(b.state.SetRecords),
                  (std::vector<std::vector<std::string>>{Times(3, "12.00/1013.00"), Times(3, "12.00/1013.00")}));
        EXPECT_EQ(b.dialogs.remaining(), 0u);
        // The station file holds what the records hold.
        for (const std::string& line : FileLines(b.Path("SURVEY/STN_A"))) {
            if (!line.empty() && line[0] == '+') {
                EXPECT_NE(line.find(",12.00,1013.00,"), std::string::npos) << line;
            }
        }
    }
}

// The box is told of again after it held weather: set 2 runs with the pressure box emptied
// (one notice, read at every target), set 3 takes 990.5 from it, then the box holds letters
// from P2's face-right reading on (a second notice); set 3 keeps 990.5.
TEST(TypedWeather, TheBoxIsToldAgainAfterItHeldWeather)
{
    RunBench b;
    b.Automatic({WeatherSet, WeatherSet, WeatherSet});
    b.ui.afterJob = [&b, step = 0]() mutable {
        if (step == 0 && b.state.SetRecords.size() == 2) {
            b.ui.texts["Edit8"] = "";
            step = 1;
        } else if (step == 1 && b.state.SetRecords.size() == 3) {
            b.ui.texts["Edit8"] = "990.5";
            step = 2;
        } else if (step == 2 && b.ui.caption == "3/3:倒:P2") {
            b.ui.texts["Edit8"] = "99O";
            step = 3;
        }
    };
    b.dialogs.acknowledge("气压为空，沿用上次的气压!")
        .acknowledge("气压不是数字，沿用上次的气压!")
        .acknowledge("完成任务!");
    b.run->btnSVYClick();
    ASSERT_TRUE(b.Finished());
    EXPECT_EQ(StoredWeather(b.state.SetRecords),
              (std::vector<std::vector<std::string>>{Times(3, "12.00/1013.00"), Times(3, "12.00/1013.00"),
                                                     Times(3, "12.00/990.50")}));
    EXPECT_EQ(b.dialogs.remaining(), 0u);
}
