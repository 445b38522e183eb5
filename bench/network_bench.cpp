// Speed of the similarity fit with gross-error removal and of the network text parser.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/angles.h"
#include "foundation/number_text.h"
#include "network/plane_net_store.h"
#include "network/similarity_transform.h"

namespace {

// The seed is fixed, so every call to FiftyPointText makes the same points and the same noise.
class Lcg {
public:
    double Next() {  // [0, 1)
        // The 32-bit arithmetic wraps modulo 2^32.
        state_ = state_ * 1103515245u + 12345u;
        // The low 8 bits are dropped and the rest is taken modulo 100000, so values step by 1e-5
        // up to 0.99999.
        return static_cast<double>((state_ >> 8) % 100000u) / 100000.0;
    }
private:
    std::uint32_t state_ = 2024u;
};

std::string PointName(const char* prefix, int i) {
    return prefix + FloatToStrFmt(static_cast<double>(i), 12, 0);
}

// 50 common points, sub-millimetre noise, two gross errors; the station comparison's header.
std::vector<std::string> FiftyPointText() {
    Lcg random;
    // Source coordinates are rotated by 37 deg 25 min 12 sec and shifted by (2500, -800) at scale
    // 1; the noise adds at most 0.3 mm to either target coordinate.
    const double theta = DmsToRad(37.2512);
    const double a = std::sin(theta), b = std::cos(theta);
    std::vector<std::string> lines{"0.001,0,2,2"};
    for (int i = 0; i < 50; ++i) {
        const double x = 100.0 + 600.0 * random.Next();
        const double y = 100.0 + 600.0 * random.Next();
        double tx = 2500.0 + b * x - a * y + (random.Next() - 0.5) * 0.0006;
        double ty = -800.0 + a * x + b * y + (random.Next() - 0.5) * 0.0006;
        // The two gross errors are 30 mm on point 11's first target coordinate and -25 mm on point
        // 37's second.
        if (i == 11) tx += 0.030;
        if (i == 37) ty -= 0.025;
        // Each line holds the name, the two target coordinates, then the two source coordinates,
        // all with 4 decimals.
        lines.push_back(PointName("P", i) + "," + FloatToStrFmt(tx, 12, 4) + "," +
                        FloatToStrFmt(ty, 12, 4) + "," + FloatToStrFmt(x, 12, 4) + "," +
                        FloatToStrFmt(y, 12, 4));
    }
    return lines;
}

void BM_SimilarityFitFiftyPointsRobust(benchmark::State& state) {
    const std::vector<std::string> text = FiftyPointText();
    std::int64_t iterations = 0;
    std::size_t flagged = 0;
    for (auto _ : state) {
        T2DCnvtParam fit;
        // The lines are copied into a fresh fit on every pass, so each Adjust starts from the same
        // input; the counters report the last pass.
        fit.Lines = text;
        fit.Adjust();
        benchmark::DoNotOptimize(fit.Dx);
        iterations = fit.Iteration;
        flagged = fit.Downweighted.size();
    }
    state.counters["solves"] = static_cast<double>(iterations);
    state.counters["flagged"] = static_cast<double>(flagged);
}
BENCHMARK(BM_SimilarityFitFiftyPointsRobust)->Unit(benchmark::kMillisecond);

// Stations in a ring, each observing its four nearest neighbours: 4 directions, then a
// distance and a height difference to three of them (10 lines per station); four known
// points spread round the ring.
std::vector<std::string> RingStationText(int stations) {
    std::vector<std::string> lines{"1.8,2,2"};
    // The known points are S0, S(n/4), S(n/2) and S(3n/4); for 200 stations these are S0, S50,
    // S100 and S150, at (1000+k, 2000+k).
    for (int k = 0; k < 4; ++k)
        lines.push_back(PointName("S", k * (stations / 4)) + "," + FloatToStrFmt(1000.0 + k, 12, 3) +
                        "," + FloatToStrFmt(2000.0 + k, 12, 3) + ",100.000");
    for (int i = 0; i < stations; ++i) {
        lines.push_back(PointName("S", i));
        // Neighbours wrap round the ring: station 0 of 200 observes S1, S2, S199 and S198.
        const int targets[4] = {(i + 1) % stations, (i + 2) % stations,
                                (i + stations - 1) % stations, (i + stations - 2) % stations};
        for (int k = 0; k < 4; ++k)
            lines.push_back(PointName("S", targets[k]) + ",L," +
                            FloatToStrFmt(k * 45.1234 + 0.000123 * i, 12, 6));
        // Distance and height lines go only to the first three neighbours; with the station's own
        // line that makes 11 lines per station, so 200 stations give 2,205 lines.
        for (int k = 0; k < 3; ++k) {
            lines.push_back(PointName("S", targets[k]) + ",S," +
                            FloatToStrFmt(150.0 + 0.0001 * i + k, 12, 4));
            lines.push_back(PointName("S", targets[k]) + ",H," +
                            FloatToStrFmt(0.5 - 0.001 * k, 12, 4));
        }
    }
    return lines;
}

// Argument: stations (200, 800, 3,200); the time should grow with the lines alone.
void BM_ParseNetworkText(benchmark::State& state) {
    const std::vector<std::string> text = RingStationText(static_cast<int>(state.range(0)));
    std::size_t rows = 0;
    for (auto _ : state) {
        // The text is built once before the loop, so only creating the network and parsing its
        // observations are timed.
        auto net = TNetAdjust::CreateFromLines<TplaneNetAdjust>(text);
        net->ParseObservations();
        rows = net->Distances.values.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["lines"] = static_cast<double>(text.size());
    state.counters["distanceRows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ParseNetworkText)->Arg(200)->Arg(800)->Arg(3200)->Unit(benchmark::kMillisecond);

}  // namespace
