// The plane adjustment of a network of 60 points and 800 observations (564 directions,
// 236 distances, four known corners): approximate coordinates and the iterations.
#include <benchmark/benchmark.h>

#include "network/plane_net_adjust.h"
#include "tests/network/plane_net_sample.h"

namespace {

void BM_PlaneNetAdjust60Points800Obs(benchmark::State& state) {
    const netsample::Grid grid = netsample::MakeGrid(6, 10, 150.0, 1.5, 2.0, 236, 20240601u);
    const std::vector<std::string> lines = grid.text.Lines();
    int observations = 0;
    for (auto _ : state) {
        auto net = TNetAdjust::CreateFromLines<TplaneNetAdjustment>(lines);
        net->AdjustNetwork();
        if (net->Status != 1) state.SkipWithError("adjustment failed");
        observations = net->ObsCount;
        benchmark::DoNotOptimize(net->X);
    }
    state.counters["observations"] = observations;
}
BENCHMARK(BM_PlaneNetAdjust60Points800Obs)->Unit(benchmark::kMillisecond);

}  // namespace
