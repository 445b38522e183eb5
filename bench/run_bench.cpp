// A whole automatic run against the simulated TPS1200 on a pseudo-terminal.
//
// RunRequestOverhead: 12 sets x 10 targets with the instrument's fixed waits and the run's
// own waits taking no time (the clock skips sleeps), so the wall time is the software's
// share of every request: driver, run, synchronous calls, simulator. The pseudo-terminal
// carries bytes at once, so nothing of it is line time; line_ms is what the requests alone
// would take on a 19200 baud line, for comparison.
//
// RunCpuWhileWaiting: a run with every wait in place, process CPU time over wall time. The
// clock may be sped up (RUN_BENCH_SPEED, default 10) to keep it short; a faster clock makes
// every sleep step shorter, so the share only grows with the speed. RUN_BENCH_SETS and
// RUN_BENCH_TARGETS (default 2 and 5) size the run.

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "foundation/angles.h"
#include "foundation/number_text.h"
#include "instrument/driver_catalog.h"
#include "instrument/driver_factory.h"
#include "measuring/meas_run.h"
#include "measuring/task_list.h"
#include "tests/measuring/run_test_ui.h"
#include "tests/support/sim/instrument_simulator.h"
#include "tests/support/test_clocks.h"

namespace {

// Answers every question the way a run goes on.
class GoOnDialogs : public IDialogs {
public:
    int ask(const std::string&, const std::string&, DlgType, DlgButtons b) override
    {
        return (b & DlgBtnYes) ? DlgYes : DlgIgnore;
    }
    void notice(const std::string&, const std::string&) override {}
    bool inputQuery(const std::string&, const std::string&, std::string&) override { return false; }
    bool openFile(const std::string&, const std::string&, const std::string&, std::string&) override { return false; }
    bool saveFile(const std::string&, const std::string&, const std::string&, std::string&) override { return false; }
    bool chooseFolder(const std::string&, const std::string&, std::string&) override { return false; }
};

double ProcessCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

struct Harness {
    Harness(IClock& clock, int sets, int targets, const std::string& wait) : clock(clock)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "rondavo-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data()) ? pattern : std::string();
        sim::Scene scene;
        scene.family = sim::Family::Tps1200;
        scene.model = "TS30";
        rondavo::TTaskSet set = {FloatToStrFmt(targets, 12, 0) + ",0,0"};
        for (int i = 0; i < targets; ++i) {
            const std::string name = "T" + FloatToStrFmt(i + 1, 12, 0);
            scene.targets.push_back({name, TwoPi * (i + 0.5) / targets, Pi / 2 - 0.01 * (i % 3), 100.0 + 20.0 * i});
            set.push_back(name + ",111,1.5,1");
        }
        station = std::make_unique<sim::InstrumentSimulator>(scene);

        TInstrumentSettings s;
        s.brand = "Leica";
        s.model = "TS30";
        s.measureMode = 2;
        TPortSettings port;
        port.portName = station->devicePath();
        port.baud = 19200;
        port.byteSize = 8;
        port.replyTimeoutS = 3;
        std::string error;
        CreateInstrumentDriver(error, instrument.CurrentDriver, s, port, TDriverServices{&clock, &dialogs},
                               InstrumentDriverCatalog());
        station->ClearRequests();

        state.ProjectDir = folder;
        state.ProgramDir = folder;
        state.StationName = "BENCH";
        state.StationPoints = {"BENCH"};
        for (int i = 0; i < targets; ++i) state.StationPoints.push_back(scene.targets[i].name);
        state.TaskList.assign(static_cast<std::size_t>(sets), set);
        ui.texts["Edit1"] = wait;
        ui.texts["Edit4"] = wait;
        ui.limits.CheckBox5 = false;
        int row = 1;
        for (const sim::Target& t : scene.targets)
            ui.FillGridRow("SGRD_learnpnt", row++,
                           {t.name, FloatToStrFmt(RadToDms(t.hz), 12, 4), FloatToStrFmt(RadToDms(t.v), 12, 4), "",
                            FloatToStrFmt(t.slopeDistance * std::sin(t.v), 12, 4), "0"});

        rondavo::TMeasRunServices services{&state, &instrument, &ui, &dialogs, &dialogs, &clock};
        run = std::make_unique<rondavo::TMeasRun>(services);
    }
    ~Harness()
    {
        run.reset();
        instrument.CurrentDriver.reset();
        std::error_code ec;
        if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    }

    bool Run()
    {
        run->btnSVYClick();
        return ui.ServeFor([&] { return !run->RunExists(); }, 3600 * 1000);
    }

    // Bytes of the requests as framed on the line (LF, text, CR LF).
    std::size_t RequestBytes() const
    {
        std::size_t n = 0;
        for (const std::string& r : station->requests()) n += r.size() + 3;
        return n;
    }

    IClock& clock;
    std::string folder;
    GoOnDialogs dialogs;
    std::unique_ptr<sim::InstrumentSimulator> station;
    rondavo::TRondavoState state;
    TInstrumentState instrument;
    TTestRunUi ui;
    std::unique_ptr<rondavo::TMeasRun> run;
};

void RunRequestOverhead(benchmark::State& state)
{
    for (auto _ : state) {
        ManualClock clock;
        Harness h(clock, 12, 10, "0");
        const auto start = std::chrono::steady_clock::now();
        if (!h.Run()) state.SkipWithError("the run did not end");
        const double wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const double requests = static_cast<double>(h.station->requests().size());
        state.counters["requests"] = requests;
        state.counters["ms_per_request"] = wallMs / requests;
        state.counters["line_ms_per_request"] = h.RequestBytes() * 10.0 / 19200.0 * 1000.0 / requests;
    }
}
BENCHMARK(RunRequestOverhead)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void RunCpuWhileWaiting(benchmark::State& state)
{
    const auto setting = [](const char* name, double fallback) {
        const char* env = std::getenv(name);
        return env ? std::max(1.0, StrToFloatSafe(env)) : fallback;
    };
    const double speed = setting("RUN_BENCH_SPEED", 10.0);
    const int sets = static_cast<int>(setting("RUN_BENCH_SETS", 2.0));
    const int targets = static_cast<int>(setting("RUN_BENCH_TARGETS", 5.0));
    for (auto _ : state) {
        FastClock clock(speed);
        Harness h(clock, sets, targets, "1");
        const double cpu0 = ProcessCpuMs();
        const auto start = std::chrono::steady_clock::now();
        if (!h.Run()) state.SkipWithError("the run did not end");
        const double wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const double cpuMs = ProcessCpuMs() - cpu0;
        state.counters["clock_speed"] = speed;
        state.counters["cpu_share_percent"] = 100.0 * cpuMs / wallMs;
        state.counters["requests"] = static_cast<double>(h.station->requests().size());
    }
}
BENCHMARK(RunCpuWhileWaiting)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
