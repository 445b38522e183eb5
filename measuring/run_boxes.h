#pragma once
// The boxes the run reads again after "开始": the instrument height 仪高 (Edit2) at every
// set, the waits after a target (Edit1) and after a set (Edit4), the prism spacing (Edit13)
// at every target of the automatic mode, and the weather (Edit3, Edit8) at every target.
// "开始" and "继续" refuse a box that holds no number (typed_values.h); what it holds at
// "开始" is the run's first value, a blank box being 0. While the run goes on, a number
// typed is taken; an emptied box, or one that holds no number, keeps what the run last took
// (run_box.h).

#include <array>
#include <string>

#include "measuring/run_box.h"
#include "measuring/typed_weather.h"

class IDialogs;

namespace rondavo {

class IRunUi;

enum class TRunBoxId { InstHeight, TargetWait, SetWait, PrismSpacing, Temperature, Pressure, Count };

// UI thread only.
class TRunBoxes {
public:
    TRunBoxes() = default;
    // The boxes at "开始".
    explicit TRunBoxes(IRunUi& ui);

    // The text the run reads from the box now: the box's own, or the one last taken, with
    // the notice naming the box shown for each other text it cannot take.
    std::string Take(TRunBoxId id, IRunUi& ui, IDialogs& dialogs);
    // What the run last took from the box ("" while none).
    std::string Taken(TRunBoxId id) const;

    // The weather boxes in the modes that read the instrument's weather, where the weather
    // must also be one air has; Temperature and Pressure serve typed readings.
    TBoxWeather weather;

private:
    std::array<TRunBox, static_cast<std::size_t>(TRunBoxId::Count)> boxes_;
};

}  // namespace rondavo
