/*
 * Maps status bytes to display colours, builds empty target and closing records with reading
 * arrays sized from their per-face counts, and looks up a point name by id.
 */
#include "records/observation_records.h"

TStatusColor StatusColor(std::uint8_t status) noexcept {
    switch (status) {
    case StatusNormal: return {0, 0, 0};
    case StatusOverLimitAccepted: return {0, 255, 0};
    case StatusRemeasureWanted: return {0, 0, 255};
    case StatusOverLimit: return {255, 0, 255};
    case StatusDiscarded: return {255, 0, 0};
    default: return {128, 128, 128};
    }
}

TgeneralSurvey NewTargetRecord(std::int32_t id, std::uint8_t nH, std::uint8_t nV, std::uint8_t nS,
                               double targetHeight) {
    TgeneralSurvey r;
    r.id = id;
    r.nH = nH;
    r.nV = nV;
    r.nS = nS;
    // Example: nH 1, nV 1 and nS 2 give n = 4, so the array has 9 values with the target height at
    // index 8.
    r.readings.assign(static_cast<std::size_t>(2 * ReadingsPerFace(r) + 1), 0.0);
    r.readings.back() = targetHeight;
    return r;
}

TgeneralSurvey NewClosingRecord(const Tgeneral1Set& set) {
    // The id stays 0 when no record has directions.
    std::int32_t id = 0;
    for (const TgeneralSurvey& t : set.targets) {
        if (t.nH > 0) {
            id = t.id;
            break;
        }
    }
    return NewTargetRecord(id, 1, 0, 0, 0.0);
}

std::string PointNameOfId(const std::vector<std::string>& points, std::int32_t id) {
    // Index 0 is the station itself, and an id equal to the list size falls past its end.
    if (id < 1 || static_cast<std::size_t>(id) >= points.size()) return {};
    return points[static_cast<std::size_t>(id)];
}
