#pragma once
// A measuring run on a test bench: a temporary program and project folder, the simulated
// total station behind the real driver made by the factory, scripted dialogs, a test
// clock and the plain window of run_test_ui.h. The test's thread is the UI thread; it
// serves the measuring thread until the run has ended.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/angles.h"
#include "foundation/field_split.h"
#include "foundation/number_text.h"
#include "instrument/driver_catalog.h"
#include "instrument/driver_factory.h"
#include "instrument/instrument_state.h"
#include "measuring/main_state.h"
#include "measuring/meas_run.h"
#include "measuring/task_list.h"
#include "tests/measuring/run_test_ui.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/sim/instrument_simulator.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_clocks.h"

namespace runtest {

// The scripted dialogs with a hand on the telescope: a hook sees every notice first (the
// prompt to aim by hand is a notice).
class HookedDialogs : public IDialogs {
public:
    explicit HookedDialogs(ScriptedDialogs& script) : script_(script) {}
    std::function<void(const std::string&)> onNotice;

    int ask(const std::string& c, const std::string& t, DlgType type, DlgButtons b) override
    {
        return script_.ask(c, t, type, b);
    }
    void notice(const std::string& c, const std::string& t) override
    {
        if (onNotice) onNotice(t);
        script_.notice(c, t);
    }
    bool inputQuery(const std::string& c, const std::string& p, std::string& v) override
    {
        return script_.inputQuery(c, p, v);
    }
    bool openFile(const std::string& c, const std::string& f, const std::string& d, std::string& p) override
    {
        return script_.openFile(c, f, d, p);
    }
    bool saveFile(const std::string& c, const std::string& f, const std::string& d, std::string& p) override
    {
        return script_.saveFile(c, f, d, p);
    }
    bool chooseFolder(const std::string& c, const std::string& d, std::string& p) override
    {
        return script_.chooseFolder(c, d, p);
    }

private:
    ScriptedDialogs& script_;
};

// Sleeping costs no real time, and real time runs `speed` times faster: the instrument's
// fixed waits pass at once while a reply that never comes still times out in real time.
class SkipClock : public IClock {
public:
    explicit SkipClock(double speed, double startDays = 45356.5)
        : speed_(speed), startDays_(startDays), start_(std::chrono::steady_clock::now())
    {
    }
    double now() override { return startDays_ + monotonicMs() / 86400000.0; }
    double monotonicMs() override
    {
        const double real = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
        std::lock_guard<std::mutex> lock(mutex_);
        return skipped_ + real * speed_;
    }
    void sleepMs(int ms) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (ms > 0) skipped_ += ms;
    }
    void beep() override { ++beeps; }
    std::atomic<int> beeps{0};

private:
    double speed_;
    double startDays_;
    std::chrono::steady_clock::time_point start_;
    std::mutex mutex_;
    double skipped_ = 0.0;
};

// 2024-03-05 12:00:00
inline constexpr double RunDay = 45356.5;
inline constexpr char DayFolder[] = "20240305";

inline std::string Dms(double radians, int decimals) { return FloatToStrFmt(RadToDms(radians), 12, decimals); }

// Three targets around the horizon, exact (no noise, no mechanical time).
inline sim::Scene ThreeTargets(sim::Family family, const std::string& model)
{
    sim::Scene s;
    s.family = family;
    s.model = model;
    s.serialNumber = "439112";
    s.targets = {sim::TargetDms("P1", 10.2030, 89.3015, 120.4567), sim::TargetDms("P2", 130.1512, 92.1527, 85.1234),
                 sim::TargetDms("P3", 250.4518, 88.0041, 310.2002)};
    s.dryTemperature = 18.5;
    s.pressure = 1008.25;
    return s;
}

struct RunBench {
    explicit RunBench(bool realTimeOuts = false)
    {
        clock = realTimeOuts ? static_cast<IClock*>(&skip) : &manual;
        state.ProgramDir = program.path();
        state.ProjectDir = project.path();
        rondavo::TMeasRunServices services;
        services.state = &state;
        services.instrument = &instrument;
        services.ui = &ui;
        services.dialogs = &hooked;
        services.threadDialogs = &hooked;
        services.clock = clock;
        run = std::make_unique<rondavo::TMeasRun>(services);
    }

    ~RunBench()
    {
        run.reset();
        instrument.CurrentDriver.reset();
    }

    // The factory's driver on the simulator's line; mode overrides the factory's mode.
    void Connect(const sim::Scene& scene, int mode)
    {
        station = std::make_unique<sim::InstrumentSimulator>(scene);
        ASSERT_TRUE(station->ok());
        TInstrumentSettings s;
        s.brand = scene.family == sim::Family::Set ? "Sokkia" : "Leica";
        s.model = scene.model;
        s.serialNumber = "0";
        s.prismConstantMm = -17.5;
        s.ppm = 3.2;
        s.measureMode = static_cast<std::uint8_t>(mode);
        TPortSettings port;
        port.portName = station->devicePath();
        port.baud = 19200;
        port.byteSize = 8;
        port.replyTimeoutS = 3;
        std::string error;
        CreateInstrumentDriver(error, instrument.CurrentDriver, s, port, TDriverServices{clock, &hooked},
                               InstrumentDriverCatalog());
        ASSERT_EQ(error, "");
        ASSERT_TRUE(instrument.CurrentDriver);
        instrument.CurrentDriver->MeasureMode = static_cast<std::uint8_t>(mode);
        station->ClearRequests();
    }

    // The offline driver of the program's start, for typed input.
    void Offline()
    {
        auto d = std::make_unique<TTheodoliteServer>("", false, 3, TDriverServices{clock, &hooked});
        d->Brand = "Leica";
        d->Model = "TCA2003";
        d->SerialNumber = "0";
        d->MeasureMode = 0;
        instrument.CurrentDriver = std::move(d);
    }

    // Mode 2 on the TPS1200 with every target learned.
    void Automatic(const TarrList& sets)
    {
        const sim::Scene s = ThreeTargets(sim::Family::Tps1200, "TS30");
        Connect(s, 2);
        Prisms();
        Plan(sets);
        Learn(s);
    }

    // The typed readings of target t in a face, exactly as the scene has them.
    void Typed(const sim::Target& t, bool left, const std::string& distance = {})
    {
        const double hz = left ? t.hz : Normalize2Pi(t.hz + Pi);
        const double v = left ? t.v : TwoPi - t.v;
        dialogs.acknowledge(std::string(left ? "正镜" : "倒镜") + " 测量 方向值 天顶距 距离\r照准 " + t.name + " 点后按 OK !");
        dialogs.input(distance.empty() ? FloatToStrFmt(t.slopeDistance, 12, 4) : distance);
        dialogs.input(Dms(hz, 4));
        dialogs.input(Dms(v, 4));
    }

    void Prisms()
    {
        instrument.PrismNames = {"1", "2"};
        instrument.PrismCorrections = {coor_3{0, 0, 0}, coor_3{1.5, -2.0, 0.5}};
    }

    // The station, its points and the sets.
    void Plan(const TarrList& sets, const std::string& station = "STN_A")
    {
        state.TaskList = sets;
        state.StationName = station;
        ui.texts["cmb_stnname"] = station;
        state.StationPoints = {station};
        for (const auto& set : sets)
            for (std::size_t k = 1; k < set.size(); ++k) {
                const std::string name = SplitToList(set[k], ',')[0];
                if (std::find(state.StationPoints.begin(), state.StationPoints.end(), name) == state.StationPoints.end())
                    state.StationPoints.push_back(name);
            }
    }

    // The learning grid from the scene: every target's direction, zenith and distances.
    void Learn(const sim::Scene& scene)
    {
        int row = 1;
        for (const sim::Target& t : scene.targets) {
            const double hd = t.slopeDistance * std::sin(t.v);
            const double dh = t.slopeDistance * std::cos(t.v);
            ui.FillGridRow("SGRD_learnpnt", row++,
                           {t.name, Dms(t.hz, 4), Dms(t.v, 4), "", FloatToStrFmt(hd, 12, 4), FloatToStrFmt(dh, 12, 4)});
        }
    }

    // Every prompt to aim by hand turns the simulated telescope onto that target.
    void AimOnPrompt(const sim::Scene& scene)
    {
        hooked.onNotice = [this, scene](const std::string& text) {
            const std::size_t at = text.find("照准 ");
            if (at == std::string::npos || !station) return;
            const bool left = text.rfind("正镜", 0) == 0;
            const std::string rest = text.substr(at + std::string("照准 ").size());
            const std::string name = rest.substr(0, rest.find(' '));
            for (std::size_t i = 0; i < scene.targets.size(); ++i)
                if (scene.targets[i].name == name) station->AimAt(i, left);
        };
    }

    // Presses "暂停" right after the first job of the measuring thread after which when()
    // holds: the run is then held at that very boundary.
    void PauseWhen(std::function<bool()> when)
    {
        ui.afterJob = [this, when = std::move(when), pressed = false]() mutable {
            if (pressed || !when()) return;
            pressed = true;
            run->btnSVYClick();
        };
    }
    // Waits until the measuring thread waits at the gate.
    bool Parked() { return ui.ServeFor([&] { return run->ThreadParked(); }); }
    std::size_t Count(const std::string& status) const
    {
        return static_cast<std::size_t>(std::count(ui.statuses.begin(), ui.statuses.end(), status));
    }

    bool Finished(int timeoutMs = 30000)
    {
        return ui.ServeFor([&] { return !run->RunExists(); }, timeoutMs);
    }

    std::string Path(const std::string& relative) const
    {
        return (std::filesystem::path(project.path()) / relative).string();
    }
    std::string RunFolder(const std::string& name = "1_STN_A") const
    {
        return Path(std::string("SVYBAK/") + DayFolder + "/" + name);
    }

    TempDir program;
    TempDir project;
    ScriptedDialogs dialogs;
    HookedDialogs hooked{dialogs};
    ManualClock manual{RunDay};
    SkipClock skip{20.0};
    IClock* clock = nullptr;
    std::unique_ptr<sim::InstrumentSimulator> station;  // outlives the driver on its line
    rondavo::TRondavoState state;
    TInstrumentState instrument;
    TTestRunUi ui;
    std::unique_ptr<rondavo::TMeasRun> run;
};

// ---- files

inline std::vector<std::string> FileLines(const std::string& path) { return LoadListIfExists(path); }

inline std::string DataFile(const std::string& name) { return std::string(RONDAVO_TEST_DATA) + "/measuring/run/" + name; }

// An expected line may hold {time} (hh:mm:ss) and {datetime} (YYYY-MM-DD hh:mm:ss) where
// the run's clock decides.
inline bool LineMatches(const std::string& expected, const std::string& actual)
{
    if (expected.find('{') == std::string::npos) return expected == actual;
    std::string pattern;
    for (std::size_t i = 0; i < expected.size();) {
        if (expected.compare(i, 6, "{time}") == 0) {
            pattern += "\\d\\d:\\d\\d:\\d\\d";
            i += 6;
        } else if (expected.compare(i, 10, "{datetime}") == 0) {
            pattern += "\\d\\d\\d\\d-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d";
            i += 10;
        } else {
            const char c = expected[i++];
            if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) pattern += '\\';
            pattern += c;
        }
    }
    return std::regex_match(actual, std::regex(pattern));
}

// The file's lines against an expected text, with a diff of the first difference.
inline void ExpectLines(const std::string& path, const std::vector<std::string>& expected)
{
    const std::vector<std::string> actual = FileLines(path);
    std::ostringstream diff;
    bool same = actual.size() == expected.size();
    const std::size_t n = std::max(actual.size(), expected.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::string* e = i < expected.size() ? &expected[i] : nullptr;
        const std::string* a = i < actual.size() ? &actual[i] : nullptr;
        if (e && a && LineMatches(*e, *a)) continue;
        same = false;
        diff << "line " << i + 1 << ":\n  expected: " << (e ? *e : std::string("<none>"))
             << "\n  actual:   " << (a ? *a : std::string("<none>")) << "\n";
    }
    EXPECT_TRUE(same) << path << "\n" << diff.str();
}

inline void ExpectFile(const std::string& path, const std::string& expectedName)
{
    const std::vector<std::string> expected = FileLines(DataFile(expectedName));
    ASSERT_FALSE(expected.empty()) << "no expected text " << expectedName;
    ExpectLines(path, expected);
}

// The raw bytes: every line ends with CR LF.
inline bool EndsLinesWithCrLf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) return false;
    return !bytes.empty() && bytes.back() == '\n';
}

}  // namespace runtest
