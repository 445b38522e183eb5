// The plane adjustment's results, bit for bit, as the dense products gave them: a digest
// of every bit of the coordinates, corrections, residuals, cofactors and m0 of networks
// that reach every path of the solve (conditions, weight balancing, the benchmark grid).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "network/plane_net_adjust.h"
#include "tests/network/plane_net_sample.h"

namespace {

using netsample::NetText;

class Digest {
public:
    void Add(double v) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        for (int i = 0; i < 8; ++i) {
            hash_ ^= (bits >> (8 * i)) & 0xffu;
            hash_ *= 0x100000001b3ull;
        }
    }
    void Add(const twoarray& m) {
        Add(static_cast<double>(m.size()));
        for (const onearray& row : m)
            for (double v : row) Add(v);
    }
    std::uint64_t Value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

std::uint64_t Adjusted(const std::vector<std::string>& lines, bool weightMatching) {
    auto net = TNetAdjust::CreateFromLines<TplaneNetAdjustment>(lines);
    net->WeightMatching = weightMatching;
    net->AdjustNetwork();
    EXPECT_EQ(net->Status, 1);
    Digest d;
    d.Add(net->Status);
    d.Add(net->Redundancy);
    d.Add(net->X);
    d.Add(net->DX);
    d.Add(net->V);
    d.Add(net->Qxx);
    d.Add(net->M0);
    d.Add(net->DistanceWeightFactor);
    d.Add(net->VarDirections);
    d.Add(net->VarDistances);
    return d.Value();
}

TEST(PlaneNetAdjustBits, ResultsAreThoseOfTheDenseProducts) {
    NetText fixedAzimuth;
    fixedAzimuth.Point("K1", 1000.0, 1000.0).Point("N1", 1300.0, 1100.0);
    fixedAzimuth.Point("N2", 1150.0, 1450.0);
    fixedAzimuth.Known("K1");
    fixedAzimuth.Station("K1", 15.0).L("N1").L("N2").S("N1", 1.0).S("N2", -2.0);
    fixedAzimuth.A("N1", 1.0, 5.0);
    fixedAzimuth.Station("N1", 200.0).L("N2").L("K1", 1.5).S("N2");
    fixedAzimuth.Station("N2", 80.0).L("K1").L("N1", -1.0);

    struct Case {
        const char* what;
        std::vector<std::string> lines;
        bool weightMatching;
        std::uint64_t digest;
    };
    // Digests of the dense products' results.
    const Case cases[] = {
        {"one known point, its azimuth a condition", fixedAzimuth.Lines(), false,
         0xac214fbe39fbc8ceull},
        {"3 x 4 grid", netsample::MakeGrid(3, 4, 200.0, 1.5, 2.0, 1000, 7u).text.Lines(), false,
         0xda19cd5f88414c6dull},
        {"4 x 4 grid, weights balanced",
         netsample::MakeGrid(4, 4, 200.0, 1.0, 10.0, 1000, 11u).text.Lines(), true,
         0xd34d2046bae14d61ull},
        {"the benchmark's 60 points",
         netsample::MakeGrid(6, 10, 150.0, 1.5, 2.0, 236, 20240601u).text.Lines(), false,
         0xbef0fe98f03fec37ull},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Adjusted(c.lines, c.weightMatching), c.digest)
            << c.what << ": 0x" << std::hex << Adjusted(c.lines, c.weightMatching) << "ull";
}

}  // namespace
