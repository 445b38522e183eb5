/*
 * Builds a synthetic station from index patterns: a start point and targets T1..Tn, fixed header
 * fields, and for each set one record per target followed by a closing record.
 */
#include "bench/bench_station.h"

#include "foundation/angles.h"
#include "foundation/date_time.h"

BenchStation MakeStation(int sets, int targets) {
    BenchStation b;
    b.points.push_back("BENCH");
    for (int t = 1; t <= targets; ++t) b.points.push_back("T" + std::to_string(t));
    const char* fields[] = {"CONTROL", "MAKER", "TS 30", "1234", "281.8", "2903.5", "0.00", "0.00", "O", "R", "晴"};
    for (std::size_t i = 0; i < 11; ++i) b.header[i] = fields[i];
    for (int s = 0; s < sets; ++s) {
        Tgeneral1Set set;
        set.instHeight = 1.5f;
        set.temperature = 20.0f;
        set.pressure = 1013.25f;
        set.atmosB = 2903.5f;
        // Set s starts s / 48 after the first, so set 3 starts at +0.0625, and each set ends 0.01
        // after its start.
        set.startTime = EncodeDateTime(2024, 6, 1, 8, 0, 0) + s / 48.0;
        set.endTime = set.startTime + 0.01;
        for (int t = 1; t <= targets; ++t) {
            TgeneralSurvey r = NewTargetRecord(t, 1, 1, 2, 1.3);
            // Directions grow by 0.15 rad per target and 0.001 rad per set; the second face adds
            // pi plus 1e-5, and RadToDms folds the result back into one turn.
            const double dir = 0.15 * t + 0.001 * s;
            r.readings[0] = RadToDms(dir);
            r.readings[1] = RadToDms(Pi / 2 - 0.01 * t);
            r.readings[2] = r.readings[3] = 100.0 + t + 0.0001 * s;
            r.readings[4] = RadToDms(dir + Pi + 1e-5);
            r.readings[5] = RadToDms(TwoPi - (Pi / 2 - 0.01 * t) + 2e-5);
            r.readings[6] = r.readings[7] = 100.0 + t + 0.0002 * s;
            r.temperature = 20.0f;
            r.pressure = 1013.25f;
            r.prismLabel = "1";
            // Targets 9, 18, 27 and 36 get 10 in the middle component; every other target gets all
            // zeros.
            r.prismCorrection = coor_3{0, t % 9 == 0 ? 10.0 : 0.0, 0};
            set.targets.push_back(r);
        }
        // The closing record copies the first target's two face directions.
        TgeneralSurvey c = NewClosingRecord(set);
        c.readings[0] = set.targets[0].readings[0];
        c.readings[1] = set.targets[0].readings[4];
        set.targets.push_back(c);
        b.data.push_back(set);
    }
    return b;
}
