// Writing and reading a station of 12 sets x 40 targets, against a plain copy
// of the same bytes through the same file calls. Compare CPU time: the wall
// time holds the file system's wait, which both sides share.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/angles.h"
#include "foundation/date_time.h"
#include "foundation/field_split.h"
#include "records/station_file_reader.h"
#include "records/station_file_writer.h"

namespace {

struct BenchStation {
    std::vector<std::string> points;
    TstnHeader header;
    TstnSurveydata data;
};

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
        set.startTime = EncodeDateTime(2024, 6, 1, 8, 0, 0) + s / 48.0;
        set.endTime = set.startTime + 0.01;
        for (int t = 1; t <= targets; ++t) {
            TgeneralSurvey r = NewTargetRecord(t, 1, 1, 2, 1.3);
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
            r.prismCorrection = coor_3{0, t % 9 == 0 ? 10.0 : 0.0, 0};
            set.targets.push_back(r);
        }
        TgeneralSurvey c = NewClosingRecord(set);
        c.readings[0] = set.targets[0].readings[0];
        c.readings[1] = set.targets[0].readings[4];
        set.targets.push_back(c);
        b.data.push_back(set);
    }
    return b;
}

std::string BenchFile() {
    return (std::filesystem::temp_directory_path() / "rondavo_station_file_bench.txt").string();
}

void WriteAndRead(benchmark::State& state, bool applyCorrections) {
    const BenchStation b = MakeStation(12, 40);
    const std::string file = BenchFile();
    for (auto _ : state) {
        SaveStationLines(file, StationToLines(b.points, b.header, b.data));
        std::vector<std::string> points;
        TstnHeader header;
        TstnSurveydata data;
        const TstationReadResult r = ReadStationFile(file, points, header, data, applyCorrections);
        benchmark::DoNotOptimize(r.ok);
        benchmark::DoNotOptimize(data.data());
    }
    std::remove(file.c_str());
}

void BM_StationWriteAndRead(benchmark::State& state) { WriteAndRead(state, false); }
BENCHMARK(BM_StationWriteAndRead)->Unit(benchmark::kMicrosecond);

// The backup restore's reading: distances and directions corrected.
void BM_StationWriteAndReadCorrected(benchmark::State& state) { WriteAndRead(state, true); }
BENCHMARK(BM_StationWriteAndReadCorrected)->Unit(benchmark::kMicrosecond);

void BM_StationPlainCopy(benchmark::State& state) {
    const BenchStation b = MakeStation(12, 40);
    const std::vector<std::string> lines = StationToLines(b.points, b.header, b.data);
    const std::string file = BenchFile();
    for (auto _ : state) {
        SaveStationLines(file, lines);
        std::vector<std::string> back = LoadListIfExists(file);
        benchmark::DoNotOptimize(back.data());
    }
    std::remove(file.c_str());
}
BENCHMARK(BM_StationPlainCopy)->Unit(benchmark::kMicrosecond);

// The two halves on their own, without the file.
void BM_StationToLines(benchmark::State& state) {
    const BenchStation b = MakeStation(12, 40);
    for (auto _ : state) {
        std::vector<std::string> lines = StationToLines(b.points, b.header, b.data);
        benchmark::DoNotOptimize(lines.data());
    }
}
BENCHMARK(BM_StationToLines)->Unit(benchmark::kMicrosecond);

void BM_LinesToStation(benchmark::State& state) {
    const BenchStation b = MakeStation(12, 40);
    const std::vector<std::string> lines = StationToLines(b.points, b.header, b.data);
    for (auto _ : state) {
        std::vector<std::string> points;
        TstnSurveydata data;
        benchmark::DoNotOptimize(LinesToStation(lines, points, data, false).ok);
    }
}
BENCHMARK(BM_LinesToStation)->Unit(benchmark::kMicrosecond);

void BM_LinesToStationCorrected(benchmark::State& state) {
    const BenchStation b = MakeStation(12, 40);
    const std::vector<std::string> lines = StationToLines(b.points, b.header, b.data);
    for (auto _ : state) {
        std::vector<std::string> points;
        TstnSurveydata data;
        benchmark::DoNotOptimize(LinesToStation(lines, points, data, true).ok);
    }
}
BENCHMARK(BM_LinesToStationCorrected)->Unit(benchmark::kMicrosecond);

}  // namespace
