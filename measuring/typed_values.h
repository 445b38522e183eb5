#pragma once
// Values the surveyor types that the run and the task list read as numbers. The tolerant
// reader turns text that is no number into 0, which is right for files but would put a
// wrong height or weather into every set; so typed text that is no number is refused
// before it is used. An empty box is still read as 0, except a weather box in the modes that
// read the instrument's weather.
//
// The station name is typed too: a run never starts without one, since a fallback name
// would put the sets under a station the user did not mean.

#include <string>
#include <string_view>

#include "measuring/task_list.h"

namespace rondavo {

class TMeasRun;

inline constexpr char InstHeightNotNumber[] = "仪高必须是数字!";
inline constexpr char PrismSpacingNotNumber[] = "棱镜间距必须是数字!";
inline constexpr char WaitNotNumber[] = "等待时间必须是数字!";
inline constexpr char StationNameEmpty[] = "测站名为空，请先输入测站名!";

// Blank, or a number by the reader's rule.
bool IsTypedNumber(std::string_view text);

// The texts of the boxes a run reads: instrument height (Edit2), temperature (Edit3),
// pressure (Edit8), prism spacing (Edit13), which only the automatic mode reads, and the
// waits after a target (Edit1) and after a set (Edit4), in seconds. The modes that read the
// instrument's weather need air weather in both weather boxes (measuring/typed_weather.h).
struct TTypedRunValues {
    std::string instHeight;
    std::string temperature;
    std::string pressure;
    std::string prismSpacing;
    bool prismSpacingUsed = false;
    bool weatherUsed = false;
    std::string targetWait{};
    std::string setWait{};
};

// The notice for the first box that holds no number (or, for the weather, no air weather),
// or empty when all can be read.
std::string RunValuesRefusal(const TTypedRunValues& values);

// "开始" and "继续": the run's boxes read from its window, then the prism heights of the
// task list (TaskListPrismHeightRefusal: a list may come from code as well as from the task
// page); the notice is shown and true returned when one holds no number.
bool RunValuesRefused(TMeasRun& run);

// "开始": the station box (cmb_stnname) read from the run's window; the notice is shown and
// true returned when it is empty or blank, or when the name the run would use cannot become
// every file of the run (StationNameFileRefusal) or the project folder cannot hold them
// (StationNameFolderRefusal).
bool StationNameRefused(TMeasRun& run);

}  // namespace rondavo
