/*
 * Helpers for the run tests. HookedDialogs passes each dialog call on to its script, and notices
 * go to onNotice first. RunBench owns the state, instrument, ui and dialogs, and MakeRun wires
 * them into a TMeasRun. Connect starts a simulator and a driver for it, Offline makes a driver
 * with no port, and Automatic calls Connect, Prisms, Plan and Learn in that order. The file checks
 * compare a file with a text from the data folder line by line, where `{time}` and `{datetime}`
 * stand for any digits of that shape.
 */
#include "tests/measuring/run_fixture.h"

namespace runtest {

int HookedDialogs::ask(const std::string& c, const std::string& t, DlgType type, DlgButtons b)
{
    return script_.ask(c, t, type, b);
}

void HookedDialogs::notice(const std::string& c, const std::string& t)
{
    // The hook sees the notice before the script answers it, so AimOnPrompt can aim the simulator
    // while the run is still at the prompt.
    if (onNotice) onNotice(t);
    script_.notice(c, t);
}

bool HookedDialogs::inputQuery(const std::string& c, const std::string& p, std::string& v)
{
    return script_.inputQuery(c, p, v);
}

bool HookedDialogs::openFile(const std::string& c, const std::string& f, const std::string& d, std::string& p)
{
    return script_.openFile(c, f, d, p);
}

bool HookedDialogs::saveFile(const std::string& c, const std::string& f, const std::string& d, std::string& p)
{
    return script_.saveFile(c, f, d, p);
}

bool HookedDialogs::chooseFolder(const std::string& c, const std::string& d, std::string& p)
{
    return script_.chooseFolder(c, d, p);
}

std::string Dms(double radians, int decimals) { return FloatToStrFmt(RadToDms(radians), 12, decimals); }

sim::Scene ThreeTargets(sim::Family family, const std::string& model)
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

RunBench::RunBench(bool timeOuts)
{
    // With time-outs the run uses `skip`, which Connect also gives the simulator for pacing.
    // Otherwise it uses `manual`, which only moves when a test calls advanceMs.
    clock = timeOuts ? static_cast<IClock*>(&skip) : &manual;
    MakeRun();
}

RunBench::RunBench(IClock& runClock)
{
    clock = &runClock;
    MakeRun();
}

void RunBench::MakeRun()
{
    state.ProgramDir = program.path();
    state.ProjectDir = project.path();
    rondavo::TMeasRunServices services;
    services.state = &state;
    services.instrument = &instrument;
    services.ui = &ui;
    services.dialogs = &hooked;
    // One object serves both the window's dialogs and the run thread's, so one script covers the
    // questions from either side.
    services.threadDialogs = &hooked;
    services.clock = clock;
    run = std::make_unique<rondavo::TMeasRun>(services);
}

RunBench::~RunBench()
{
    // The run is destroyed first, so the driver outlives it.
    run.reset();
    instrument.CurrentDriver.reset();
}

void RunBench::Connect(const sim::Scene& scene, int mode)
{
    station = std::make_unique<sim::InstrumentSimulator>(scene);
    ASSERT_TRUE(station->ok());
    // Only the skip clock paces the simulator; under `manual` it answers at its own speed.
    if (clock == &skip) station->PaceWith(&skip);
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
    // Requests made while the driver was created are dropped, so a test's counts of requests start
    // from a connected instrument.
    station->ClearRequests();
}

void RunBench::Offline()
{
    // No port, so readings come only from typed input (see Typed).
    auto d = std::make_unique<TTheodoliteServer>("", false, 3, TDriverServices{clock, &hooked});
    d->Brand = "Leica";
    d->Model = "TCA2003";
    d->SerialNumber = "0";
    d->MeasureMode = 0;
    instrument.CurrentDriver = std::move(d);
}

void RunBench::Automatic(const TarrList& sets)
{
    const sim::Scene s = ThreeTargets(sim::Family::Tps1200, "TS30");
    Connect(s, 2);
    Prisms();
    Plan(sets);
    Learn(s);
}

void RunBench::Typed(const sim::Target& t, bool left, const std::string& distance)
{
    // Face right is the same point seen through the other face: Hz + π, wrapped into [0, 2π), and
    // 2π − V. For example, Hz 10° gives 190° and V 89° gives 271°.
    const double hz = left ? t.hz : Normalize2Pi(t.hz + Pi);
    const double v = left ? t.v : TwoPi - t.v;
    dialogs.acknowledge(std::string(left ? "正镜" : "倒镜") + " 测量 方向值 天顶距 距离\r照准 " + t.name + " 点后按 OK !");
    // The scripted inputs go in the order distance, direction, zenith angle. An empty `distance`
    // falls back to the target's slope distance to four decimals.
    dialogs.input(distance.empty() ? FloatToStrFmt(t.slopeDistance, 12, 4) : distance);
    dialogs.input(Dms(hz, 4));
    dialogs.input(Dms(v, 4));
}

void RunBench::Prisms()
{
    instrument.PrismNames = {"1", "2"};
    // Prism names and corrections match by index; prism "1" has no correction.
    instrument.PrismCorrections = {coor_3{0, 0, 0}, coor_3{1.5, -2.0, 0.5}};
}

void RunBench::Plan(const TarrList& sets, const std::string& station)
{
    state.TaskList = sets;
    state.StationName = station;
    ui.texts["cmb_stnname"] = station;
    // The station comes first, then each target name once, in the order it first appears. k starts
    // at 1 because a set's first item is its counts line. Two Set111 sets give {station, P1, P2,
    // P3}.
    state.StationPoints = {station};
    for (const auto& set : sets)
        for (std::size_t k = 1; k < set.size(); ++k) {
            const std::string name = SplitToList(set[k], ',')[0];
            if (std::find(state.StationPoints.begin(), state.StationPoints.end(), name) == state.StationPoints.end())
                state.StationPoints.push_back(name);
        }
}

void RunBench::Learn(const sim::Scene& scene)
{
    int row = 1;
    for (const sim::Target& t : scene.targets) {
        // V is a zenith angle, so the horizontal distance is s·sin V and the height difference is
        // s·cos V. At V = 90° the distance is s and the height difference is 0.
        const double hd = t.slopeDistance * std::sin(t.v);
        const double dh = t.slopeDistance * std::cos(t.v);
        ui.FillGridRow("SGRD_learnpnt", row++,
                       {t.name, Dms(t.hz, 4), Dms(t.v, 4), "", FloatToStrFmt(hd, 12, 4), FloatToStrFmt(dh, 12, 4)});
    }
}

void RunBench::AimOnPrompt(const sim::Scene& scene)
{
    // The scene is captured by value, so the hook keeps its own copy after the caller's scene goes
    // away.
    hooked.onNotice = [this, scene](const std::string& text) {
        const std::optional<TAimPrompt> prompt = AimPromptOf(text);
        if (prompt && station) AimAtPrompted(*station, scene, *prompt);
    };
}

std::optional<TAimPrompt> AimPromptOf(const std::string& notice)
{
    const std::size_t at = notice.find("照准 ");
    if (at == std::string::npos) return std::nullopt;
    const std::string rest = notice.substr(at + std::string("照准 ").size());
    // The face is left only when the notice starts with 正镜. The name runs from just after "照准 " to
    // the next space, so "正镜 …\r照准 P1 点后按 OK !" gives {true, "P1"}.
    return TAimPrompt{notice.rfind("正镜", 0) == 0, rest.substr(0, rest.find(' '))};
}

void AimAtPrompted(sim::InstrumentSimulator& station, const sim::Scene& scene, const TAimPrompt& prompt)
{
    // Every target with that name is aimed at; a name with no target aims at nothing.
    for (std::size_t i = 0; i < scene.targets.size(); ++i)
        if (scene.targets[i].name == prompt.name) station.AimAt(i, prompt.faceLeft);
}

void RunBench::PauseWhen(std::function<bool()> when)
{
    // `pressed` makes this press happen only once: the first job after which `when` holds presses
    // the button, and later jobs do nothing.
    ui.afterJob = [this, when = std::move(when), pressed = false]() mutable {
        if (pressed || !when()) return;
        pressed = true;
        run->btnSVYClick();
    };
}

// Serves the ui until the run's thread parks. False means it did not park within ServeFor's wait.
bool RunBench::Parked() { return ui.ServeFor([&] { return run->ThreadParked(); }); }

std::size_t RunBench::Count(const std::string& status) const
{
    return static_cast<std::size_t>(std::count(ui.statuses.begin(), ui.statuses.end(), status));
}

bool RunBench::Finished(int timeoutMs) { return ui.ServeFor([&] { return !run->RunExists(); }, timeoutMs); }

std::string RunBench::Path(const std::string& relative) const
{
    return (std::filesystem::path(project.path()) / relative).string();
}

std::string RunBench::RunFolder(const std::string& name) const
{
    return Path(std::string("SVYBAK/") + DayFolder + "/" + name);
}

std::vector<std::string> FileLines(const std::string& path) { return LoadListIfExists(path); }

std::string DataFile(const std::string& name) { return std::string(RONDAVO_TEST_DATA) + "/measuring/run/" + name; }

namespace {

// A placeholder's shape at text[at]: 'd' stands for one ASCII digit, any
// other character for itself.
bool ShapeAt(const std::string& text, std::size_t at, const char* shape)
{
    for (std::size_t k = 0; shape[k]; ++k) {
        if (at + k >= text.size()) return false;
        const char c = text[at + k];
        if (shape[k] == 'd' ? (c < '0' || c > '9') : c != shape[k]) return false;
    }
    return true;
}

}  // namespace

// Both placeholders have a fixed width, so one walk without backtracking decides.
bool LineMatches(const std::string& expected, const std::string& actual)
{
    // Without a brace there is no placeholder, so the lines must match exactly.
    if (expected.find('{') == std::string::npos) return expected == actual;
    static constexpr char TimeShape[] = "dd:dd:dd";
    static constexpr char DateTimeShape[] = "dddd-dd-dd dd:dd:dd";
    std::size_t a = 0;
    for (std::size_t i = 0; i < expected.size();) {
        // "{time}" takes six characters of the expected line and eight of the actual one, so "at
        // {time}" matches "at 12:01:05".
        if (expected.compare(i, 6, "{time}") == 0) {
            if (!ShapeAt(actual, a, TimeShape)) return false;
            a += sizeof(TimeShape) - 1;
            i += 6;
        } else if (expected.compare(i, 10, "{datetime}") == 0) {
            if (!ShapeAt(actual, a, DateTimeShape)) return false;
            a += sizeof(DateTimeShape) - 1;
            i += 10;
        } else {
            // A literal character must be there and be the same; running off the end of the actual
            // line fails.
            if (a >= actual.size() || actual[a] != expected[i]) return false;
            ++a;
            ++i;
        }
    }
    // Trailing text in the actual line fails the match.
    return a == actual.size();
}

void ExpectLines(const std::string& path, const std::vector<std::string>& expected)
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

void ExpectFile(const std::string& path, const std::string& expectedName)
{
    const std::vector<std::string> expected = FileLines(DataFile(expectedName));
    // An empty or missing expected text stops the test; it is not taken as "expect an empty file".
    ASSERT_FALSE(expected.empty()) << "no expected text " << expectedName;
    ExpectLines(path, expected);
}

bool EndsLinesWithCrLf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Every LF must follow a CR, and the file must end with LF, so "a\r\nb" and an empty file both
    // fail.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) return false;
    return !bytes.empty() && bytes.back() == '\n';
}

std::vector<std::string> SetStatusesOfText(const std::vector<std::string>& lines)
{
    std::vector<std::string> out;
    // The status is the first comma field of the line after each "=" line. "=1" followed by
    // "255,0.0000" gives "255", and a "=" on the last line is ignored.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (!lines[i].empty() && lines[i][0] == '=') out.push_back(SplitToList(lines[i + 1], ',')[0]);
    return out;
}

}  // namespace runtest
