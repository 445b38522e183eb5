#pragma once
// The measuring settings record: tolerances, counts and switches that the run and the
// station checks read. Sixteen bytes in a fixed order; the limit page and SVYPARAMS.TXT
// fill it, and the checks receive it by value.

#include <cstdint>

struct TMeasLimits {
    std::uint8_t dirSetCount = 0;          // 0  number of direction sets (informative)
    std::uint8_t twoCInSetOn = 0;          // 1  within-set 2C check in the run, 1 on
    std::uint8_t twoCInSetLimit = 0;       // 2  within-set 2C limit, arcseconds
    std::uint8_t twoCBetweenSetsLimit = 0; // 3  between-set 2C limit, arcseconds
    std::uint8_t closureLimit = 0;         // 4  half-set closure limit, arcseconds
    std::uint8_t dirBetweenSetsLimit = 0;  // 5  between-set direction limit, arcseconds
    std::uint8_t zenSetCount = 0;          // 6  number of vertical-angle sets (informative)
    std::uint8_t indexErrorLimit = 0;      // 7  index-error limit, arcseconds
    std::uint8_t zenBetweenSetsLimit = 0;  // 8  between-set zenith limit, arcseconds
    std::uint8_t distSetCount = 0;         // 9  number of distance sets (informative)
    std::uint8_t distReadingCount = 0;     // 10 number of distance readings (informative)
    std::uint8_t distSpreadLimit = 0;      // 11 spread of one target's distance readings, mm
    std::uint8_t distBetweenSetsLimit = 0; // 12 between-set distance limit, mm
    std::uint8_t closureThreshold = 0;     // 13 a set is closed when it has more directions
    std::uint8_t closureOn = 0;            // 14 half-set closure check, 1 on
    std::uint8_t instrumentClass = 0;      // 15 item of the class group: 0 "0.5", 1 "1", 2 "2"

    friend bool operator==(const TMeasLimits&, const TMeasLimits&) = default;
};

static_assert(sizeof(TMeasLimits) == 16, "TMeasLimits is a 16-byte record");
