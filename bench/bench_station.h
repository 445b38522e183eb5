#pragma once
// A station of the size a long day gives, for the benchmarks of its file.

#include <string>
#include <vector>

#include "records/observation_records.h"

struct BenchStation {
    std::vector<std::string> points;
    TstnHeader header;
    TstnSurveydata data;
};

// sets x targets, every target with directions, zenith angles and distances in both faces.
BenchStation MakeStation(int sets, int targets);
