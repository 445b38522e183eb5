#pragma once
// The main window's instrument and weather controls outside a run: when they are refused,
// the weather written into and read from the instrument, the measuring mode with target
// recognition, and the connection label after the instrument settings window.

#include <string>

#include "instrument/instrument_state.h"
#include "instrument/theodolite_server.h"
#include "measuring/main_state.h"

namespace rondavo {

inline constexpr char RefusedDuringRun[] = "测量进行中，不能操作仪器!";
inline constexpr char ConnectRefusedDuringRun[] = "测量进行中，不能连接仪器!";
inline constexpr char WeatherNotRead[] = "未能从仪器读取温度和气压!";
inline constexpr char WeatherNotSet[] = "未能把温度和气压设置到仪器!";
inline constexpr char AtrNotSwitchedOn[] = "仪器未能打开自动照准!";
inline constexpr char AtrNotSwitchedOff[] = "仪器未能关闭自动照准!";
inline constexpr char LabelNotConnected[] = "未连接";
inline constexpr char LabelConnected[] = "已连接";

// The notice for a control that must not touch the driver now: a measuring run exists (it
// holds the driver, and a second request would mix its replies with the run's), or an
// operation holds the driver. Empty when the control may go on.
std::string InstrumentRefusal(const TRondavoState& state, const TInstrumentState& instrument);

// True when a driver exists and its port is connected.
bool DriverConnected(const TTheodoliteServer* driver);
// Connected, and the instrument answered when the port was opened.
bool DriverAnswering(const TTheodoliteServer* driver);

// "设": both edits must be numbers of air weather (TypedWeatherRefusal), else error gets the
// notice and nothing is sent (a garbled edit read as 0 would put about +280 ppm on every
// later distance). When the instrument did not take the weather, error gets WeatherNotSet.
bool WeatherToInstrument(TTheodoliteServer& driver, const std::string& temperatureText,
                         const std::string& pressureText, std::string& error);

struct TWeatherTexts {
    std::string temperature;  // Edit3
    std::string pressure;     // Edit8
};

// "取": the instrument's temperature and pressure, each with 1 decimal. Without a usable
// reply the edits keep their text as it was and error gets WeatherNotRead: the edits must
// not look as if the instrument had confirmed them.
TWeatherTexts WeatherFromInstrument(TTheodoliteServer& driver, const TWeatherTexts& edits, std::string& error);

// The mode of the radio buttons, tested in the order "手输", "拉取", "全自动"; -1 when none
// is checked.
int ModeFromRadios(bool manual, bool pull, bool automatic);

// MeasureMode := mode; target recognition off in modes 0 and 1, on in mode 2, switched only
// when the instrument reports it the other way. False with AtrNotSwitchedOn or
// AtrNotSwitchedOff in error when the instrument refused the switch (the mode is set all
// the same).
bool ApplyMeasureMode(TTheodoliteServer& driver, int mode, std::string& error);

struct TConnectionLabel {
    std::string text;
    bool connected = false;  // drawn green, else red
};

// Label37 after the instrument settings window: the model followed by "已连接", LabelNoAnswer
// (red) when the port is open but the instrument did not answer, or "未连接".
TConnectionLabel LabelAfterSettingsWindow(const TTheodoliteServer* driver);

}  // namespace rondavo
