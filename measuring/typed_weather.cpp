/*
 * Checks the two weather boxes against the air's range and keeps what each target stores from
 * them. FaultOf first asks whether the text is a number, then tests the value with the box's range
 * predicate. StartRefusal turns a fault into the notice given at the start. TBoxWeather holds one
 * TRunBox per box and seeds it with whether the start text was valid; Take feeds each target's
 * texts through them and joins the resulting notices.
 */
#include "measuring/typed_weather.h"

#include "foundation/number_text.h"
#include "instrument/weather_range.h"

namespace rondavo {

namespace {

struct TBoxRange {
    const char* name;
    const char* unit;
    double lowest;
    double highest;
    bool (*inAir)(double);
};

constexpr TBoxRange TemperatureBox{"温度", "℃", LowestAirTemperatureC, HighestAirTemperatureC, IsAirTemperature};
constexpr TBoxRange PressureBox{"气压", "hpa", LowestAirPressureHpa, HighestAirPressureHpa, IsAirPressure};

TBoxFault FaultOf(const TBoxRange& box, const std::string& text)
{
    const TBoxFault fault = NumberFault(text);
    if (fault != TBoxFault::None) return fault;
    // The range test runs only on text that already reads as a number, so StrToFloatSafe never
    // turns bad text into a value that is then judged.
    return box.inAir(StrToFloatSafe(text)) ? TBoxFault::None : TBoxFault::OutOfRange;
}

std::string RangeText(const TBoxRange& box)
{
    // Builds the range phrase from both limits and the unit; StartRefusal and KeptNotice both use
    // it.
    return FloatToStrFmt(box.lowest, 0, 0) + "到" + FloatToStrFmt(box.highest, 0, 0) + box.unit + "之间";
}

std::string StartRefusal(const TBoxRange& box, TBoxFault fault)
{
    switch (fault) {
    case TBoxFault::Blank: return std::string(box.name) + "不能为空!";
    case TBoxFault::NotNumber: return WeatherNotNumber;
    case TBoxFault::OutOfRange: return std::string(box.name) + "必须在" + RangeText(box) + "!";
    case TBoxFault::None: break;
    }
    // None gives the empty string, meaning no refusal.
    return {};
}

// One box at a target: the notice to give, empty when none is owed.
std::string TakeBox(const TBoxRange& range, TRunBox& box, const std::string& text, float& stored)
{
    const TBoxFault fault = FaultOf(range, text);
    // The box decides from the validity flag whether this text is taken and whether a notice is
    // owed.
    const bool tell = box.Take(text, fault == TBoxFault::None);
    // stored changes only when the box holds a taken text. After invalid text it keeps the last
    // taken value, and if nothing was ever taken the caller's value stays.
    if (box.Taken()) stored = static_cast<float>(StrToFloatSafe(*box.Taken()));
    return tell ? KeptNotice(range.name, range.name, fault, RangeText(range)) : std::string();
}

}  // namespace

std::string TypedWeatherRefusal(const std::string& temperature, const std::string& pressure)
{
    const TBoxFault t = FaultOf(TemperatureBox, temperature);
    // Temperature is judged first; pressure is looked at only when the temperature passes.
    if (t != TBoxFault::None) return StartRefusal(TemperatureBox, t);
    return StartRefusal(PressureBox, FaultOf(PressureBox, pressure));
}

TBoxWeather::TBoxWeather(const std::string& temperature, const std::string& pressure)
    // A box that holds no weather now leaves nothing to fall back on, and is told at the
    // first target as any other.
    : temperature_(temperature, FaultOf(TemperatureBox, temperature) == TBoxFault::None),
      pressure_(pressure, FaultOf(PressureBox, pressure) == TBoxFault::None)
{
}

std::string TBoxWeather::Take(const std::string& temperatureText, const std::string& pressureText,
                              float& temperature, float& pressure)
{
    // Both boxes are taken before anything returns, so a temperature notice never keeps the
    // pressure from being stored.
    const std::string t = TakeBox(TemperatureBox, temperature_, temperatureText, temperature);
    const std::string p = TakeBox(PressureBox, pressure_, pressureText, pressure);
    // The line break goes in only between two notices; with one notice, for example only pressure,
    // just that text is returned.
    if (t.empty() || p.empty()) return t + p;
    return t + "\r\n" + p;
}

}  // namespace rondavo
