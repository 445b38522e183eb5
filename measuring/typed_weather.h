#pragma once
// The weather the surveyor types into 温度(℃) (Edit3) and 气压(hpa) (Edit8). In the modes
// that read the instrument's weather, every distance is re-reduced from the set's weather to
// the target's typed one, so a box left blank (read as 0) or holding a value no air has
// would move every distance: such a box is refused at the start and never stored at a
// target. Typed readings (mode 0) re-reduce nothing and take any number (run_boxes.h).

#include <string>

#include "measuring/run_box.h"

namespace rondavo {

inline constexpr char WeatherNotNumber[] = "温度和气压必须是数字!";

// The notice for the first box (temperature first) that is blank or whose number lies
// outside the air's range (instrument/weather_range.h): "温度不能为空!",
// "气压必须在300到1600hpa之间!"; WeatherNotNumber for text that is no number; empty when
// both boxes hold air weather.
std::string TypedWeatherRefusal(const std::string& temperature, const std::string& pressure);

// What a run's targets store from the boxes, in the modes that read the instrument's weather.
// UI thread only.
class TBoxWeather {
public:
    TBoxWeather() = default;
    // The boxes at the start of the run: what a target falls back on before it took any.
    TBoxWeather(const std::string& temperature, const std::string& pressure);

    // A target takes its weather from the boxes' texts. A box that holds air weather is
    // stored and remembered; one that does not leaves the value the run last took from it
    // (the record's own when the run took none). Returns the notice naming each box that
    // holds none in another text than the one last told of ("气压为空，沿用上次的气压!").
    // Empty otherwise.
    std::string Take(const std::string& temperatureText, const std::string& pressureText, float& temperature,
                     float& pressure);

private:
    TRunBox temperature_;
    TRunBox pressure_;
};

}  // namespace rondavo
