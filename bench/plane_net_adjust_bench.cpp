// The plane adjustment of grid networks at three sizes, so that the growth shows:
// 60 points / 800 observations (564 directions, 236 distances), 120 / 1,696 and
// 240 / 3,200, the four corners known; approximate coordinates and the iterations.
#include <benchmark/benchmark.h>

#include "network/plane_net_adjust.h"
#include "tests/network/plane_net_sample.h"

namespace {

// Arguments: rows, columns, measured distances.
void BM_PlaneNetAdjust(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const int cols = static_cast<int>(state.range(1));
    const int distances = static_cast<int>(state.range(2));
    const netsample::Grid grid =
        netsample::MakeGrid(rows, cols, 150.0, 1.5, 2.0, distances, 20240601u);
    const std::vector<std::string> lines = grid.text.Lines();
    int observations = 0;
    for (auto _ : state) {
        auto net = TNetAdjust::CreateFromLines<TplaneNetAdjustment>(lines);
        net->AdjustNetwork();
        if (net->Status != 1) state.SkipWithError("adjustment failed");
        observations = net->ObsCount;
        benchmark::DoNotOptimize(net->X);
    }
    state.counters["points"] = rows * cols;
    state.counters["observations"] = observations;
}
BENCHMARK(BM_PlaneNetAdjust)
    ->Args({6, 10, 236})
    ->Args({10, 12, 472})
    ->Args({12, 20, 636})
    ->Unit(benchmark::kMillisecond);

}  // namespace
