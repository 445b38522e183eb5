/*
 * Helpers behind the main window's instrument and weather controls: each acts on the driver only
 * through its own calls and hands the window a result and a notice instead of showing anything.
 * InstrumentRefusal tells whether the driver may be touched at all. The weather and mode helpers
 * check their input before any request, so a refused edit sends nothing.
 */
#include "measuring/instrument_controls.h"

#include "foundation/number_text.h"
#include "instrument/driver_factory.h"
#include "measuring/typed_weather.h"

namespace rondavo {

std::string InstrumentRefusal(const TRondavoState& state, const TInstrumentState& instrument)
{
    const TTheodoliteServer* driver = instrument.CurrentDriver.get();
    // Refused also outside a run while the driver reports InUse, so a control never mixes its
    // requests with those of an operation that holds the driver.
    if (state.Run.RunExists() || (driver && driver->InUse())) return RefusedDuringRun;
    return {};
}

bool DriverConnected(const TTheodoliteServer* driver)
{
    return driver && driver->Connected;
}

bool DriverAnswering(const TTheodoliteServer* driver)
{
    return DriverConnected(driver) && driver->Answered;
}

bool WeatherToInstrument(TTheodoliteServer& driver, const std::string& temperatureText,
                         const std::string& pressureText, std::string& error)
{
    error.clear();
    // Letters get WeatherNotNumber first; only text that reads as numbers reaches the range check
    // of TypedWeatherRefusal.
    if (!IsNumberText(temperatureText) || !IsNumberText(pressureText)) {
        error = WeatherNotNumber;
        return false;
    }
    // The instrument would take it, and every set's own weather read would then refuse it.
    error = TypedWeatherRefusal(temperatureText, pressureText);
    if (!error.empty()) return false;
    // Converted only after both checks passed; SetAtmosphere takes temperature first, then
    // pressure.
    const double p = StrToFloatSafe(pressureText);
    const double t = StrToFloatSafe(temperatureText);
    if (!driver.SetAtmosphere(t, p)) {
        error = WeatherNotSet;
        return false;
    }
    return true;
}

TWeatherTexts WeatherFromInstrument(TTheodoliteServer& driver, const TWeatherTexts& edits, std::string& error)
{
    error.clear();
    // x holds the temperature and y the pressure, the order of the texts returned below.
    coor_2 tp{StrToFloatSafe(edits.temperature), StrToFloatSafe(edits.pressure)};
    if (!driver.GetAtmosphere(tp)) {
        error = WeatherNotRead;
        return edits;
    }
    return TWeatherTexts{FloatToStrFmt(tp.x, 6, 1), FloatToStrFmt(tp.y, 6, 1)};
}

int ModeFromRadios(bool manual, bool pull, bool automatic)
{
    if (manual) return 0;
    if (pull) return 1;
    if (automatic) return 2;
    return -1;
}

bool ApplyMeasureMode(TTheodoliteServer& driver, int mode, std::string& error)
{
    error.clear();
    // A mode out of range, such as ModeFromRadios' -1 when no radio is checked, changes nothing
    // and counts as success.
    if (mode < 0 || mode > 2) return true;
    driver.MeasureMode = static_cast<std::uint8_t>(mode);
    // Target recognition is switched only when its reported state differs from what the mode
    // needs: mode 2 with recognition already on sends no switch request.
    const bool on = driver.GetAtrEnabled();
    if (mode < 2 && on && !driver.SetAtrEnabled(false))
        error = AtrNotSwitchedOff;
    else if (mode == 2 && !on && !driver.SetAtrEnabled(true))
        error = AtrNotSwitchedOn;
    return error.empty();
}

TConnectionLabel LabelAfterSettingsWindow(const TTheodoliteServer* driver)
{
    if (!DriverConnected(driver)) return TConnectionLabel{LabelNotConnected, false};
    if (!driver->Answered) return TConnectionLabel{LabelNoAnswer, false};
    // The model and LabelConnected are joined with nothing between them.
    return TConnectionLabel{driver->Model + LabelConnected, true};
}

}  // namespace rondavo
