/*
 * Builds the station S1 in memory as a point list, an eleven-field header and two sets of records,
 * which the reduction and file tests use. HandStation fills each set through HandSet, each target
 * through HandRecord and each closing entry through HandClosing. It calls HandClosing once the
 * three targets are in the set and passes it that set. Both sets give each target the same prism
 * and repeat the three target ids in the same order.
 */
#pragma once
// The hand-worked station S1: two sets closed on A, three targets.
//   A: zero target, eccentric prism (10 mm transverse)
//   B: prism with a longitudinal correction of -30 mm
//   C: two distances per face, one face-right reading of 0 in set 1
// Set and target weather are equal, the instrument constants 0, so the slope
// distances only carry the prism's longitudinal correction. Its file is
// tests/data/records/hand_station.txt.

#include <string>
#include <vector>

#include "foundation/date_time.h"
#include "records/observation_records.h"

struct HandStationData {
    std::vector<std::string> points;
    TstnHeader header;
    TstnSurveydata data;
};

// Readings sit in two face blocks of ReadingsPerFace(r) values each: face left starts at index 0
// and face right at index n. Each block holds the horizontal reading, then the zenith, then one
// slot per distance from offset 2. SR is indexed up to SL's size, so it needs at least as many
// entries as SL.
inline TgeneralSurvey HandRecord(std::int32_t id, double th, const char* label, coor_3 prism, double L, double R,
                                 double ZL, double ZR, std::vector<double> SL, std::vector<double> SR) {
    // The distance count comes from SL alone; a size above 255 would wrap in this cast.
    const auto nS = static_cast<std::uint8_t>(SL.size());
    TgeneralSurvey r = NewTargetRecord(id, 1, 1, nS, th);
    const int n = ReadingsPerFace(r);
    r.readings[0] = L;
    r.readings[static_cast<std::size_t>(n)] = R;
    r.readings[1] = ZL;
    r.readings[static_cast<std::size_t>(n + 1)] = ZR;
    for (std::size_t j = 0; j < SL.size(); ++j) {
        r.readings[2 + j] = SL[j];
        r.readings[static_cast<std::size_t>(n) + 2 + j] = SR[j];
    }
    r.prismLabel = label;
    r.prismCorrection = prism;
    r.temperature = 20.0f;
    r.pressure = 1013.25f;
    return r;
}

inline TgeneralSurvey HandClosing(const Tgeneral1Set& set, double L, double R) {
    TgeneralSurvey c = NewClosingRecord(set);
    c.readings[0] = L;
    c.readings[1] = R;
    return c;
}

// Only the start and end times differ between sets; the atmospheric constants match the header's
// fifth and sixth fields.
inline Tgeneral1Set HandSet(double start, double end) {
    Tgeneral1Set s;
    s.instHeight = 1.5f;
    s.temperature = 20.0f;
    s.pressure = 1013.25f;
    s.atmosA = 281.8f;
    s.atmosB = 2903.5f;
    s.startTime = start;
    s.endTime = end;
    return s;
}

inline HandStationData HandStation() {
    HandStationData h;
    h.points = {"S1", "A", "B", "C"};
    const char* fields[] = {"CONTROL", "MAKER", "TS 30", "362880", "281.8", "2903.5", "0.00",
                            "0.00",    "ZHANG SAN", "LI SI", "晴"};
    // The loop copies exactly 11 fields, so fields must keep that many entries.
    for (std::size_t i = 0; i < 11; ++i) h.header[i] = fields[i];

    const coor_3 prismA{0, 10, 0}, prismB{-30, 0, 0}, prismC{0, 0, 0};
    Tgeneral1Set s1 = HandSet(EncodeDateTime(2024, 5, 6, 9, 0, 0), EncodeDateTime(2024, 5, 6, 9, 20, 0));
    s1.targets.push_back(HandRecord(1, 1.2, "1", prismA, 0.0010, 180.0020, 88.0000, 272.0010, {100.0000}, {100.0010}));
    s1.targets.push_back(HandRecord(2, 1.3, "2", prismB, 45.3010, 225.3020, 90.1000, 269.5000, {150.0000}, {150.0020}));
    // The 0.0 given as C's second face-right distance is the reading the reduction is expected to
    // leave out.
    s1.targets.push_back(HandRecord(3, 1.4, "3", prismC, 120.0000, 300.0004, 91.0000, 269.0000, {200.0000, 200.0010},
                                    {200.0020, 0.0}));
    s1.targets.push_back(HandClosing(s1, 0.0012, 180.0018));

    Tgeneral1Set s2 = HandSet(EncodeDateTime(2024, 5, 6, 9, 30, 0), EncodeDateTime(2024, 5, 6, 9, 50, 0));
    s2.targets.push_back(HandRecord(1, 1.2, "1", prismA, 90.0000, 270.0010, 88.0002, 272.0004, {100.0004}, {100.0010}));
    s2.targets.push_back(HandRecord(2, 1.3, "2", prismB, 135.3006, 315.3010, 90.1002, 269.5000, {150.0006}, {150.0010}));
    s2.targets.push_back(HandRecord(3, 1.4, "3", prismC, 209.5952, 29.5954, 91.0002, 268.5958, {200.0006, 200.0008},
                                    {200.0010, 200.0012}));
    s2.targets.push_back(HandClosing(s2, 90.0004, 270.0008));

    h.data = {s1, s2};
    return h;
}
