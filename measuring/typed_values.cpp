/*
 * Checks the texts a surveyor typed before a run starts or continues. RunValuesRefusal tests the
 * run's boxes in a fixed order and returns the first notice. RunValuesRefused reads those boxes
 * from the window, derives from the driver's measure mode which boxes matter, then checks the task
 * list's prism heights and shows one notice. StationNameRefused checks the station box, then
 * whether the name can become the run's files and whether the chosen folder can hold them. Each
 * refusal shows exactly one notice and returns true, so the caller can simply stop.
 */
#include "measuring/typed_values.h"

#include "foundation/number_text.h"
#include "measuring/instrument_controls.h"
#include "measuring/meas_run.h"
#include "measuring/station_name_probe.h"
#include "measuring/station_name_rule.h"
#include "measuring/task_file.h"
#include "measuring/typed_weather.h"

namespace rondavo {

bool IsTypedNumber(std::string_view text)
{
    return IsBlankOrNumberText(text);
}

std::string RunValuesRefusal(const TTypedRunValues& values)
{
    // Both weather boxes must read as numbers even when weatherUsed is false. For example,
    // temperature "abc" gives WeatherNotNumber in mode 0 too; blank and range are judged only when
    // the weather is used.
    if (!IsTypedNumber(values.instHeight)) return InstHeightNotNumber;
    if (!IsTypedNumber(values.temperature) || !IsTypedNumber(values.pressure)) return WeatherNotNumber;
    if (values.weatherUsed) {
        const std::string weather = TypedWeatherRefusal(values.temperature, values.pressure);
        if (!weather.empty()) return weather;
    }
    if (values.prismSpacingUsed && !IsTypedNumber(values.prismSpacing)) return PrismSpacingNotNumber;
    if (!IsTypedNumber(values.targetWait) || !IsTypedNumber(values.setWait)) return WaitNotNumber;
    return {};
}

bool RunValuesRefused(TMeasRun& run)
{
    IRunUi& ui = run.Ui();
    const TTheodoliteServer* d = run.Instrument().CurrentDriver.get();
    // Field order matters: MeasureMode == 2 sets prismSpacingUsed and any mode above 0 sets
    // weatherUsed. Without a driver both are false, so only the number rules apply.
    const TTypedRunValues values{ui.Text("Edit2"), ui.Text("Edit3"), ui.Text("Edit8"), ui.Text("Edit13"),
                                 d && d->MeasureMode == 2, d && d->MeasureMode > 0,
                                 ui.Text("Edit1"), ui.Text("Edit4")};
    std::string refusal = RunValuesRefusal(values);
    // The task list is checked only when every box passed, so at most one notice is shown.
    if (refusal.empty()) refusal = TaskListPrismHeightRefusal(run.State().TaskList);
    if (refusal.empty()) return false;
    run.Dialogs().notice("", refusal);
    return true;
}

bool StationNameRefused(TMeasRun& run)
{
    const std::string box = run.Ui().Text(ui_names::StationBox);
    std::string refusal = StationNameEmpty;
    if (!IsBlankText(box)) {
        // The name the run's files are going to carry (AutoStationName), in the folder they
        // are going to (RunProjectDir, which chooses the program's folder only once the run
        // starts).
        const TRondavoState& s = run.State();
        // A station name already held by the state wins over the box text.
        const std::string name = s.StationName.empty() ? StationNameFromText(Trim(box)) : s.StationName;
        refusal = StationNameFileRefusal(name);
        if (refusal.empty())
            refusal = StationNameFolderRefusal(s.ProjectDir.empty() ? s.ProgramDir : s.ProjectDir, name, run.Clock().now());
    }
    if (refusal.empty()) return false;
    run.Dialogs().notice("", refusal);
    return true;
}

}  // namespace rondavo
