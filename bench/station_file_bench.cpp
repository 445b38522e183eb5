// Writing and reading a station of 12 sets x 40 targets, against a plain copy
// of the same bytes through the same file calls. Compare CPU time: the wall
// time holds the file system's wait, which both sides share.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_station.h"
#include "foundation/field_split.h"
#include "records/station_file_reader.h"
#include "records/station_file_writer.h"

namespace {

// One fixed file in the temporary folder is shared by every benchmark here; each benchmark removes
// it when done.
std::string BenchFile() {
    return (std::filesystem::temp_directory_path() / "rondavo_station_file_bench.txt").string();
}

// Each pass turns the station into lines, saves them, then reads the file back into fresh
// containers, so the time holds the formatting, both file passes and the parsing; applyCorrections
// is passed on to ReadStationFile.
void WriteAndRead(benchmark::State& state, bool applyCorrections) {
    const BenchStation b = MakeStation(12, 40);
    const std::string file = BenchFile();
    for (auto _ : state) {
        SaveStationLines(file, StationToLines(b.points, b.header, b.data));
        std::vector<std::string> points;
        TstnHeader header;
        TstnSurveydata data;
        const TstationReadResult r = ReadStationFile(file, points, header, data, applyCorrections);
        // Both results go to DoNotOptimize so that the read cannot be dropped as unused.
        benchmark::DoNotOptimize(r.ok);
        benchmark::DoNotOptimize(data.data());
    }
    // The file is removed after the timing loop so that no run leaves it behind.
    std::remove(file.c_str());
}

void BM_StationWriteAndRead(benchmark::State& state) { WriteAndRead(state, false); }
BENCHMARK(BM_StationWriteAndRead)->Unit(benchmark::kMicrosecond);

// The backup restore's reading: distances and directions corrected.
void BM_StationWriteAndReadCorrected(benchmark::State& state) { WriteAndRead(state, true); }
BENCHMARK(BM_StationWriteAndReadCorrected)->Unit(benchmark::kMicrosecond);

void BM_StationPlainCopy(benchmark::State& state) {
    const BenchStation b = MakeStation(12, 40);
    // The lines are made once, so only the save and the plain load are timed; this is the baseline
    // for the write-and-read figures.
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
        // Only the formatting is timed, because the station is built once before the loop.
        std::vector<std::string> lines = StationToLines(b.points, b.header, b.data);
        benchmark::DoNotOptimize(lines.data());
    }
}
BENCHMARK(BM_StationToLines)->Unit(benchmark::kMicrosecond);

void BM_LinesToStation(benchmark::State& state) {
    const BenchStation b = MakeStation(12, 40);
    // The lines are made once; each pass parses them into empty points and data, and
    // LinesToStation takes no header here.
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
        // This is the same parse with corrections on, the in-memory half of the corrected read.
        benchmark::DoNotOptimize(LinesToStation(lines, points, data, true).ok);
    }
}
BENCHMARK(BM_LinesToStationCorrected)->Unit(benchmark::kMicrosecond);

}  // namespace
