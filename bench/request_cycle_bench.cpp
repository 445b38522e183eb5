// Round trip of one request against the pseudo-terminal peer with a fixed wait of 1 ms.
// The figure that matters is the time beyond that wait: the peer answers at once and a
// pseudo-terminal has no line time, so everything above 1 ms is the request cycle's own
// cost (framing, purge, write, the wait's overshoot, the poll, read and parse). The line
// time the same bytes would take at 19200 baud is reported beside it for scale.

#include <benchmark/benchmark.h>

#include "platform/clock.h"
#include "tests/instrument/test_driver.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/sim/pty_peer.h"

#include <chrono>

namespace {

void BM_RequestRoundTrip(benchmark::State& state)
{
    const std::string reply = "0,1.2345678901,1.5707963268,123.4567";
    sim::PtyPeer peer([&](const std::string&) { return sim::PeerAction::Reply(reply); });
    if (!peer.ok()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    SystemClock clock;
    ScriptedDialogs dialogs;
    TTestDriver driver(clock, dialogs, 2);
    std::string error;
    driver.OpenPort(error, peer.slavePath(), 19200, 8, 0, 0);
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::string command = "%R1Q,2108:1000,1";
    double total = 0;
    std::int64_t n = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        driver.Command = command;
        const int rc = driver.Transact(1, 0, CaptionReceive);
        total += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
        ++n;
        if (rc != 0) {
            state.SkipWithError("request failed");
            break;
        }
        benchmark::DoNotOptimize(driver.ReplyValues.data());
    }
    const double wireBytes = 1.0 + command.size() + 2.0 + reply.size() + 2.0;
    state.counters["beyond_wait_us"] = n ? total / n - 1000.0 : 0.0;
    state.counters["line_time_19200_us"] = wireBytes * 10.0 / 19200.0 * 1e6;
}

BENCHMARK(BM_RequestRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);

}  // namespace
