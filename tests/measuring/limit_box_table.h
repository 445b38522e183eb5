#pragma once
// The thirteen tolerance and count boxes of the limit page, written out: the window's edit,
// the byte of the settings record it fills and the meaning a refusal names it by. Tests take
// the boxes from here, not from LimitBoxes(), so a table that swapped two boxes' meanings or
// bytes fails them.

#include "measuring/meas_settings.h"

namespace limit_box_table {

using rondavo::TLimitBox;
using rondavo::TLimitEdits;

inline constexpr TLimitBox PinnedLimitBoxes[] = {
    {"Edit15", &TLimitEdits::Edit15, &TMeasLimits::dirSetCount, "方向测回数"},
    {"Edit16", &TLimitEdits::Edit16, &TMeasLimits::twoCInSetLimit, "同测回2C互差"},
    {"Edit17", &TLimitEdits::Edit17, &TMeasLimits::twoCBetweenSetsLimit, "各测回2C互差"},
    {"Edit20", &TLimitEdits::Edit20, &TMeasLimits::closureLimit, "半测回归零差"},
    {"Edit19", &TLimitEdits::Edit19, &TMeasLimits::dirBetweenSetsLimit, "各测回方向值互差"},
    {"Edit21", &TLimitEdits::Edit21, &TMeasLimits::zenSetCount, "竖角测回数"},
    {"Edit24", &TLimitEdits::Edit24, &TMeasLimits::indexErrorLimit, "同测回指标差互差"},
    {"Edit23", &TLimitEdits::Edit23, &TMeasLimits::zenBetweenSetsLimit, "各测回竖角互差"},
    {"Edit25", &TLimitEdits::Edit25, &TMeasLimits::distSetCount, "距离测回数"},
    {"Edit26", &TLimitEdits::Edit26, &TMeasLimits::distReadingCount, "读数次数"},
    {"Edit27", &TLimitEdits::Edit27, &TMeasLimits::distSpreadLimit, "读数互差"},
    {"Edit28", &TLimitEdits::Edit28, &TMeasLimits::distBetweenSetsLimit, "各测回距离互差"},
    {"Edit5", &TLimitEdits::Edit5, &TMeasLimits::closureThreshold, "归零方向数"},
};

}  // namespace limit_box_table
