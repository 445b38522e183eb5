#pragma once
// What the station check tests share: the limits their fixture stations are built
// around, and the status bytes of a station as lines to compare.

#include <string>
#include <vector>

#include "foundation/number_text.h"
#include "records/meas_limits.h"
#include "records/observation_records.h"

// 2C within and between sets 13", directions 9", index error and zeniths 7", distances 3 mm.
inline TMeasLimits CheckFixtureLimits()
{
    TMeasLimits l;
    l.twoCInSetLimit = 13;
    l.twoCBetweenSetsLimit = 13;
    l.dirBetweenSetsLimit = 9;
    l.indexErrorLimit = 7;
    l.zenBetweenSetsLimit = 7;
    l.distBetweenSetsLimit = 3;
    return l;
}

// Every status byte of the station: per set its own status, then H/V/S of each record
// ("set 0: 0/0/0 0/0/254").
inline std::vector<std::string> Statuses(const TstnSurveydata& data)
{
    std::vector<std::string> out;
    for (const Tgeneral1Set& set : data) {
        std::string line = "set " + IntText(set.status) + ":";
        for (const TgeneralSurvey& r : set.targets)
            line += " " + IntText(r.statusH) + "/" + IntText(r.statusV) + "/" + IntText(r.statusS);
        out.push_back(line);
    }
    return out;
}
