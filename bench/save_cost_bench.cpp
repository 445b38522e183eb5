// What a whole-file save of a 12-set station file costs in wall time: the save as the
// program makes it (temporary, fsync, rename, fsync of the folder), the same steps without
// the two fsyncs, and the old write into the truncated file; and the program's save with
// many files beside it, as a SURVEY folder that holds one file per station has. The fsyncs wait for the disk,
// so the figures mean something only on a disk-backed folder: the benchmark writes into
// $RONDAVO_BENCH_DIR, else the working folder (a tmpfs such as /tmp often is would show
// the fsyncs as free).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "bench/bench_station.h"
#include "foundation/field_split.h"
#include "foundation/file_replace.h"
#include "foundation/paths.h"
#include "records/station_file_writer.h"

namespace {

std::string SaveBenchFolder() {
    const char* chosen = std::getenv("RONDAVO_BENCH_DIR");
    const std::string parent = chosen && *chosen ? chosen : std::filesystem::current_path().string();
    std::string pattern = JoinPath(parent, "rondavo-save-bench-XXXXXX", "");
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

std::string CrLfText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    return text;
}

bool WriteFd(int fd, const std::string& text) {
    return ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

// The program's save without its two fsyncs.
bool ReplaceWithoutSync(const std::string& path, const std::string& text) {
    const std::string temp = JoinPath(FolderOfFile(path), ReplacementTempName(path), "");
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const bool written = WriteFd(fd, text);
    return ::close(fd) == 0 && written && ::rename(temp.c_str(), path.c_str()) == 0;
}

// The save as it was: the file truncated, then written.
bool WriteInPlace(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && written;
}

enum class SaveKind { Program, WithoutSync, InPlace };

void SaveStation(benchmark::State& state, SaveKind kind) {
    const BenchStation b = MakeStation(12, 40);
    const std::vector<std::string> lines = StationToLines(b.points, b.header, b.data);
    const std::string text = CrLfText(lines);
    const std::string folder = SaveBenchFolder();
    if (folder.empty()) {
        state.SkipWithError("no folder to write in");
        return;
    }
    const std::string file = JoinPath(folder, "STN_BENCH", "");
    WriteLinesFile(file, lines);
    for (auto _ : state) {
        bool ok = false;
        switch (kind) {
        case SaveKind::Program: ok = WriteLinesFile(file, lines); break;
        case SaveKind::WithoutSync: ok = ReplaceWithoutSync(file, text); break;
        case SaveKind::InPlace: ok = WriteInPlace(file, text); break;
        }
        if (!ok) {
            state.SkipWithError("the save failed");
            break;
        }
    }
    state.counters["bytes"] = static_cast<double>(text.size());
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

void BM_SaveStationFile(benchmark::State& state) { SaveStation(state, SaveKind::Program); }
BENCHMARK(BM_SaveStationFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveStationFileWithoutSync(benchmark::State& state) { SaveStation(state, SaveKind::WithoutSync); }
BENCHMARK(BM_SaveStationFileWithoutSync)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveStationFileInPlace(benchmark::State& state) { SaveStation(state, SaveKind::InPlace); }
BENCHMARK(BM_SaveStationFileInPlace)->Unit(benchmark::kMillisecond)->UseRealTime();

// 300 saves of the station file with range(0) other files in its folder. Everything is
// made with plain file calls, so the first of the timed saves is the program's first save
// in that folder, with whatever it does once there.
void BM_SaveStationFileBeside(benchmark::State& state) {
    const BenchStation b = MakeStation(12, 40);
    const std::vector<std::string> lines = StationToLines(b.points, b.header, b.data);
    const std::string text = CrLfText(lines);
    const std::string folder = SaveBenchFolder();
    if (folder.empty()) {
        state.SkipWithError("no folder to write in");
        return;
    }
    const auto beside = static_cast<int>(state.range(0));
    bool made = true;
    for (int i = 0; i < beside && made; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "STN_%05d", i);
        made = WriteInPlace(JoinPath(folder, name, ""), "");
    }
    const std::string file = JoinPath(folder, "STN_BENCH", "");
    if (!made || !WriteInPlace(file, text)) {
        state.SkipWithError("the folder could not be filled");
    } else {
        for (auto _ : state) {
            if (!WriteLinesFile(file, lines)) {
                state.SkipWithError("the save failed");
                break;
            }
        }
    }
    state.counters["bytes"] = static_cast<double>(text.size());
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_SaveStationFileBeside)
    ->Arg(0)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
