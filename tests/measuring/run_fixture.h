#pragma once
// A measuring run on a test bench: a temporary program and project folder, the simulated
// total station behind the real driver made by the factory, scripted dialogs, a test
// clock and the plain window of run_test_ui.h. The test's thread is the UI thread; it
// serves the measuring thread until the run has ended.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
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

    int ask(const std::string& c, const std::string& t, DlgType type, DlgButtons b) override;
    void notice(const std::string& c, const std::string& t) override;
    bool inputQuery(const std::string& c, const std::string& p, std::string& v) override;
    bool openFile(const std::string& c, const std::string& f, const std::string& d, std::string& p) override;
    bool saveFile(const std::string& c, const std::string& f, const std::string& d, std::string& p) override;
    bool chooseFolder(const std::string& c, const std::string& d, std::string& p) override;

private:
    ScriptedDialogs& script_;
};

// 2024-03-05 12:00:00
inline constexpr double RunDay = 45356.5;
inline constexpr char DayFolder[] = "20240305";

std::string Dms(double radians, int decimals);

// Three targets around the horizon, exact (no noise, no mechanical time).
sim::Scene ThreeTargets(sim::Family family, const std::string& model);

struct RunBench {
    // timeOuts: the run's clock is the skip clock, so that a reply that never comes times
    // out; else the manual clock, on which none can.
    explicit RunBench(bool timeOuts = false);
    // The run and its drivers on the test's own clock (the system's for real-time budgets).
    explicit RunBench(IClock& runClock);
    ~RunBench();

    // The factory's driver on the simulator's line; mode overrides the factory's mode.
    void Connect(const sim::Scene& scene, int mode);

    // The offline driver of the program's start, for typed input.
    void Offline();

    // Mode 2 on the TPS1200 with every target learned.
    void Automatic(const TarrList& sets);

    // The typed readings of target t in a face, exactly as the scene has them.
    void Typed(const sim::Target& t, bool left, const std::string& distance = {});

    void Prisms();

    // The station, its points and the sets.
    void Plan(const TarrList& sets, const std::string& station = "STN_A");

    // The learning grid from the scene: every target's direction, zenith and distances.
    void Learn(const sim::Scene& scene);

    // Every prompt to aim by hand turns the simulated telescope onto that target.
    void AimOnPrompt(const sim::Scene& scene);

    // Presses "暂停" right after the first job of the measuring thread after which when()
    // holds: the run is then held at that very boundary.
    void PauseWhen(std::function<bool()> when);
    // Waits until the measuring thread waits at the gate.
    bool Parked();
    std::size_t Count(const std::string& status) const;

    bool Finished(int timeoutMs = 30000);

    std::string Path(const std::string& relative) const;
    std::string RunFolder(const std::string& name = "1_STN_A") const;

    TempDir program;
    TempDir project;
    ScriptedDialogs dialogs;
    HookedDialogs hooked{dialogs};
    ManualClock manual{RunDay};
    SkipClock skip{20.0, RunDay};  // paces the simulator that Connect makes
    IClock* clock = nullptr;
    std::unique_ptr<sim::InstrumentSimulator> station;  // outlives the driver on its line
    rondavo::TRondavoState state;
    TInstrumentState instrument;
    TTestRunUi ui;
    std::unique_ptr<rondavo::TMeasRun> run;

private:
    void MakeRun();
};

// ---- prompts to aim by hand

// "正镜 测量 ... \r照准 P2 点后按 OK !": the face and the target's name; nothing for any other notice.
struct TAimPrompt {
    bool faceLeft = false;
    std::string name;
    std::string Label() const { return (faceLeft ? "正镜" : "倒镜") + name; }  // "正镜P2"
};
std::optional<TAimPrompt> AimPromptOf(const std::string& notice);
// Turns the simulated telescope onto the prompted target of the scene, in the prompted face.
void AimAtPrompted(sim::InstrumentSimulator& station, const sim::Scene& scene, const TAimPrompt& prompt);

// ---- files

std::vector<std::string> FileLines(const std::string& path);

std::string DataFile(const std::string& name);

// An expected line may hold {time} (hh:mm:ss) and {datetime} (YYYY-MM-DD hh:mm:ss) where
// the run's clock decides.
bool LineMatches(const std::string& expected, const std::string& actual);

// The file's lines against an expected text, with a diff of the first difference.
void ExpectLines(const std::string& path, const std::vector<std::string>& expected);

void ExpectFile(const std::string& path, const std::string& expectedName);

// The raw bytes: every line ends with CR LF.
bool EndsLinesWithCrLf(const std::string& path);

// The status field of every set line of a station file's or a set backup's text ("=k" is
// followed by the set line).
std::vector<std::string> SetStatusesOfText(const std::vector<std::string>& lines);

}  // namespace runtest
