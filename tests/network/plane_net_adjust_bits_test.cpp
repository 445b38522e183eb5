// The plane adjustment's results, bit for bit, as the dense products gave them: one solve
// of real networks against the frozen solve, and a digest of every bit of the coordinates,
// corrections, residuals, cofactors and m0 of whole adjustments that reach every path
// (conditions, weight balancing, the benchmark grid), recorded before the products were
// made sparse (x86-64, glibc's libm).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "network/plane_net_adjust.h"
#include "tests/network/frozen_solve.h"
#include "tests/network/plane_net_sample.h"

namespace {

using netsample::NetText;

// Order-dependent 64-bit hash over the exact bytes of each double, low byte first: each byte is
// xored in and then multiplied by a fixed odd constant, so one differing bit, or a value in
// another position, changes the digest.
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
        // The row count goes in first, so an empty matrix still changes the digest.
        Add(static_cast<double>(m.size()));
        for (const onearray& row : m)
            for (double v : row) Add(v);
    }
    std::uint64_t Value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

// Runs the whole adjustment and folds its results in a fixed order; reordering these calls changes
// every recorded digest.
std::uint64_t Adjusted(const std::vector<std::string>& lines, bool weightMatching) {
    auto net = TNetAdjust::CreateFromLines<TplaneNetAdjustment>(lines);
    net->WeightMatching = weightMatching;
    net->AdjustNetwork();
    // EXPECT rather than ASSERT, so a failed adjustment still yields a digest and the mismatch
    // below is reported.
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

// Exact comparison, row by row; rows of different lengths count as different.
bool SameBits(const twoarray& a, const twoarray& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].size() != b[i].size() ||
            std::memcmp(a[i].data(), b[i].data(), a[i].size() * sizeof(double)) != 0)
            return false;
    return true;
}

TEST(PlaneNetAdjustBits, OneSolveOfARealNetworkIsTheFrozenSolve) {
    struct Case {
        const char* what;
        netsample::Grid grid;
    };
    const Case cases[] = {
        {"4 x 5 grid", netsample::MakeGrid(4, 5, 200.0, 1.5, 2.0, 1000, 3u)},
        {"the benchmark's 60 points", netsample::MakeGrid(6, 10, 150.0, 1.5, 2.0, 236, 20240601u)},
    };
    for (const Case& c : cases) {
        auto net = TNetAdjust::CreateFromLines<TplaneNetAdjustment>(c.grid.text.Lines());
        net->Prepare();
        ASSERT_EQ(net->Status, 0) << c.what;
        // the weights as the adjustment makes them
        const std::size_t n = net->Q.size();
        // Diagonal weights Sigma0^2/Q[i][i] from the cofactors Prepare left in Q.
        net->P.assign(n, onearray(n, 0.0));
        for (std::size_t i = 0; i < n; ++i)
            net->P[i][i] = net->Sigma0 * net->Sigma0 / net->Q[i][i];
        // The frozen solve reads the inputs before net->Solve runs on the same network.
        const frozen::Solved want =
            frozen::Solve(net->A, net->L, net->P, net->C, net->W, net->Sigma0);
        net->Solve(false);
        ASSERT_TRUE(want.ok) << c.what;
        EXPECT_EQ(net->Status, 1) << c.what;
        EXPECT_TRUE(SameBits(net->DX, want.DX)) << c.what;
        EXPECT_TRUE(SameBits(net->Qxx, want.Qxx)) << c.what;
        EXPECT_TRUE(SameBits(net->V, want.V)) << c.what;
        // m0 is compared byte for byte as well.
        EXPECT_EQ(std::memcmp(&net->M0, &want.M0, sizeof want.M0), 0) << c.what;
    }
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
    // gtest evaluates the message only on failure, so the second run then prints the current
    // digest written like the table's literal.
    for (const Case& c : cases)
        EXPECT_EQ(Adjusted(c.lines, c.weightMatching), c.digest)
            << c.what << ": 0x" << std::hex << Adjusted(c.lines, c.weightMatching) << "ull";
}

}  // namespace
