// A whole run against an instrument that misbehaves at one step: each row injects one fault
// (silence, a late, cut or garbled reply, an error code, the line closing) at a request of
// the second set and states how the run ends and every question the user is asked. Whatever
// happens, no reading other than the clean run's is stored and no finished set is lost.

#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "measuring/meas_worker.h"
#include "measuring/target_measure.h"
#include "records/station_check_session.h"
#include "tests/measuring/run_fixture.h"

using namespace runtest;
using rondavo::TTaskSet;

namespace {

const TTaskSet Set111 = {"3,3,3", "P1,111,1.5,1", "P2,111,1.6,2", "P3,111,1.5,1"};
const TTaskSet Set111Hand = {"3,3,3", "P1,111,1.5,1", "P2,111,1.6,=", "P3,111,1.5,1"};

const char LostNotice[] = "仪器没有应答，测量暂停!";
const std::string Wait3 = TTheodoliteServer::WaitQuestionText(3);
const std::string Wait8 = TTheodoliteServer::WaitQuestionText(8);  // fine aiming: time-out + 5

enum class Plan { Tps1200, Tps1200Hand, Tps1000, Tps1000Hand, Set };

sim::Scene SceneOf(Plan plan)
{
    switch (plan) {
    case Plan::Tps1000:
    case Plan::Tps1000Hand: return ThreeTargets(sim::Family::Tps1000, "TCA2003");
    case Plan::Set: return ThreeTargets(sim::Family::Set, "SET2C");
    default: return ThreeTargets(sim::Family::Tps1200, "TS30");
    }
}

void Prepare(RunBench& b, Plan plan)
{
    const sim::Scene scene = SceneOf(plan);
    const bool set = plan == Plan::Set;
    b.Connect(scene, set ? 1 : 2);
    b.Prisms();
    const TTaskSet& s = plan == Plan::Tps1200Hand || plan == Plan::Tps1000Hand ? Set111Hand : Set111;
    b.Plan({s, s});
    if (set)
        b.AimOnPrompt(scene);
    else
        b.Learn(scene);
    b.ui.limits.Edit5 = "2";
}

// Lines with the times of day blanked: the runs differ only in when they happened.
std::vector<std::string> TimesAside(std::vector<std::string> lines)
{
    static const std::regex time("\\d\\d:\\d\\d:\\d\\d");
    for (std::string& l : lines) l = std::regex_replace(l, time, "hh:mm:ss");
    return lines;
}

struct CleanRun {
    std::vector<std::string> prompts;  // to aim by hand, in order
    std::vector<std::string> requests;
    std::vector<std::string> station, b1, b2;
    TstnSurveydata sets;
};

const CleanRun& Clean(Plan plan)
{
    static std::map<Plan, CleanRun> runs;
    auto it = runs.find(plan);
    if (it != runs.end()) return it->second;
    RunBench b(true);
    Prepare(b, plan);
    b.dialogs.allowNotices();
    b.run->btnSVYClick();
    EXPECT_TRUE(b.Finished());
    CleanRun c;
    for (const AskedQuestion& q : b.dialogs.asked()) {
        EXPECT_EQ(q.kind, AskedQuestion::Kind::Notice) << q.text;
        if (q.text != "完成任务!") c.prompts.push_back(q.text);
    }
    c.requests = b.station->requests();
    c.station = TimesAside(FileLines(b.Path("SURVEY/STN_A")));
    c.b1 = TimesAside(FileLines(b.RunFolder() + "/STN_A.B1"));
    c.b2 = TimesAside(FileLines(b.RunFolder() + "/STN_A.B2"));
    c.sets = b.state.SetRecords;
    EXPECT_EQ(c.sets.size(), 2u);
    EXPECT_FALSE(c.b2.empty());
    return runs.emplace(plan, std::move(c)).first->second;
}

// How many requests of the clean run a fault's match hits (as the simulator matches).
std::size_t Hits(const CleanRun& c, const std::string& match)
{
    return static_cast<std::size_t>(std::count_if(c.requests.begin(), c.requests.end(), [&](const std::string& r) {
        const bool number = !match.empty() && std::isdigit(static_cast<unsigned char>(match[0]));
        if (number) return r.rfind("%R1Q," + match + ":", 0) == 0;
        return r.rfind(match, 0) == 0;
    }));
}

// The fault hits the first such request of set 2 (both sets make the same requests; `before`
// of them come before the first set, such as the start's recognition check).
sim::Fault InSet2(const CleanRun& c, sim::Fault f, std::size_t before = 0)
{
    f.skip = static_cast<int>(before + (Hits(c, f.match) - before) / 2);
    return f;
}

sim::Fault Last(const CleanRun& c, sim::Fault f)
{
    f.skip = static_cast<int>(Hits(c, f.match)) - 1;
    return f;
}

sim::Fault Times(int times, sim::Fault f)
{
    f.times = times;
    return f;
}

sim::Fault Forever(sim::Fault f) { return Times(-1, f); }

// The instrument falls silent for good at the first such request of set 2: nothing after
// it is answered either.
sim::Fault SilentFrom(const CleanRun& c, const std::string& match)
{
    const int hit = InSet2(c, sim::NoReplyTo(match)).skip;
    CleanRun before;
    sim::Fault f = Forever(sim::NoReplyTo(""));
    for (const std::string& r : c.requests) {
        before.requests.push_back(r);
        if (static_cast<int>(Hits(before, match)) > hit) break;
        ++f.skip;
    }
    return f;
}

struct Question {
    bool notice = false;
    int answer = 0;
    std::string caption;
    std::string text;
};
Question Notice(const std::string& text) { return {true, 0, "", text}; }
Question Ask(int answer, const std::string& caption, const std::string& text) { return {false, answer, caption, text}; }

enum class End { Finished, ContinueToTheEnd, Stop };

struct Row {
    std::string name;
    Plan plan;
    std::function<sim::Fault(const CleanRun&)> fault;
    // The row's own questions come after this many prompts of the clean run.
    std::size_t promptsBefore;
    std::vector<Question> questions;
    End end;
    bool promptAgain = false;  // the hand-aimed target is measured again from its start
};

void Script(ScriptedDialogs& d, const Row& row, const CleanRun& clean)
{
    const std::vector<std::string>& prompts = clean.prompts;
    for (std::size_t i = 0; i < row.promptsBefore; ++i) d.acknowledge(prompts[i]);
    for (const Question& q : row.questions) {
        if (q.notice)
            d.acknowledge(q.text);
        else
            d.answer(q.answer, q.caption, q.text);
    }
    if (row.end != End::Stop) {
        if (row.promptAgain) d.acknowledge(prompts[row.promptsBefore - 1]);
        for (std::size_t i = row.promptsBefore; i < prompts.size(); ++i) d.acknowledge(prompts[i]);
    } else {
        // Every stopping row stops in set 2, which is then kept as discarded.
        d.acknowledge(rondavo::UnfinishedSetNotice(2));
    }
    d.acknowledge("完成任务!");
}

// Every reading stored is 0 (not taken) or the clean run's.
void ExpectOnlyCleanReadings(const TstnSurveydata& sets, const CleanRun& c)
{
    ASSERT_LE(sets.size(), c.sets.size());
    for (std::size_t s = 0; s < sets.size(); ++s) {
        ASSERT_EQ(sets[s].targets.size(), c.sets[s].targets.size());
        for (std::size_t t = 0; t < sets[s].targets.size(); ++t) {
            const auto& got = sets[s].targets[t].readings;
            const auto& want = c.sets[s].targets[t].readings;
            ASSERT_EQ(got.size(), want.size());
            for (std::size_t k = 0; k < got.size(); ++k) {
                if (got[k] != 0.0) {
                    EXPECT_EQ(got[k], want[k]) << "set " << s + 1 << " target " << t + 1 << " #" << k;
                }
            }
        }
    }
}

// One row: a run with the fault, ended as the row says, checked against the clean run.
void RunRow(const Row& row)
{
    const CleanRun& clean = Clean(row.plan);
    RunBench b(true);
    // On a failure of this row, every question it asked.
    struct TReport {
        RunBench& b;
        int before = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
        ~TReport()
        {
            if (::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() > before) {
                std::string asked;
                for (const AskedQuestion& q : b.dialogs.asked()) asked += "  [" + q.caption + "] " + q.text + "\n";
                ADD_FAILURE() << "questions asked:\n" << asked;
            }
            b.dialogs.discardScript();  // leftovers are reported above, not again
        }
    } report{b};
    Prepare(b, row.plan);
    b.station->AddFault(row.fault(clean));
    Script(b.dialogs, row, clean);
    b.run->btnSVYClick();
    switch (row.end) {
    case End::Finished:
        ASSERT_TRUE(b.Finished());
        break;
    case End::ContinueToTheEnd:
        ASSERT_TRUE(b.Parked());
        b.run->btnSVYClick();
        ASSERT_TRUE(b.Finished());
        break;
    case End::Stop:
        ASSERT_TRUE(b.Parked());
        b.run->btnStopSVYClick();
        EXPECT_FALSE(b.run->RunExists());
        break;
    }
    EXPECT_EQ(b.dialogs.remaining(), 0u);
    ExpectOnlyCleanReadings(b.state.SetRecords, clean);
    EXPECT_EQ(TimesAside(FileLines(b.RunFolder() + "/STN_A.B1")), clean.b1);
    if (row.end == End::Stop) {
        EXPECT_FALSE(std::filesystem::exists(b.RunFolder() + "/STN_A.B2"));
        ASSERT_EQ(b.state.SetRecords.size(), 2u);
        EXPECT_EQ(b.state.SetRecords[1].status, StatusDiscarded);
    } else {
        EXPECT_EQ(TimesAside(FileLines(b.RunFolder() + "/STN_A.B2")), clean.b2);
        EXPECT_EQ(TimesAside(FileLines(b.Path("SURVEY/STN_A"))), clean.station);
    }

}

}  // namespace

TEST(RunFaultTable, EveryFaultEndsWithTheCleanRunsReadingsOnly)
{
    using sim::CloseOn;
    using sim::CutReplyTo;
    using sim::ErrorCodeFor;
    using sim::GarbledReplyTo;
    using sim::LateReplyTo;
    using sim::NoReplyTo;
    const std::string turnP1 = rondavo::TurnFailedNotice("P1");
    const std::string aimP1 = rondavo::FineAimFailedNotice("P1");
    const std::string recognition = rondavo::RecognitionFailedNotice();
    const std::string weather2 = rondavo::SetWeatherFailedNotice(2);
    const std::string setAngles = "正镜 测量 方向值 天顶距 \r照准 P1 点后按 OK !";
    const std::vector<Row> rows = {
        // Positioning: retried once, bounded when silent, a late reply taken without a question.
        {"turn refused once", Plan::Tps1200, [](auto& c) { return InSet2(c, ErrorCodeFor("9027", 8710)); }, 0, {},
         End::Finished},
        {"turn refused for good", Plan::Tps1200,
         [](auto& c) { return InSet2(c, Forever(ErrorCodeFor("9027", 8710))); }, 0, {Notice(turnP1)}, End::Stop},
        {"turn never answered", Plan::Tps1200, [](auto& c) { return InSet2(c, NoReplyTo("9027")); }, 0,
         {Notice(turnP1)}, End::ContinueToTheEnd},
        {"turn answered late", Plan::Tps1200, [](auto& c) { return InSet2(c, LateReplyTo("9027", 8000)); }, 0, {},
         End::Finished},
        {"line closes at the turn", Plan::Tps1200, [](auto& c) { return InSet2(c, CloseOn("9027")); }, 0,
         {Notice(LostNotice)}, End::Stop},
        // Fine adjustment and its poll.
        {"fine adjustment refused once", Plan::Tps1200, [](auto& c) { return InSet2(c, ErrorCodeFor("9037", 8710)); },
         0, {}, End::Finished},
        {"fine adjustment refused for good", Plan::Tps1200,
         [](auto& c) { return InSet2(c, Forever(ErrorCodeFor("9037", 8710))); }, 0, {Notice(aimP1)}, End::Stop},
        {"fine aim never settles, the user gives up", Plan::Tps1200,
         [](auto& c) { return InSet2(c, Forever(ErrorCodeFor("2107", 1283))); }, 0,
         {Ask(DlgNo, "精确照准", Wait8), Notice(aimP1)}, End::Stop},
        // Late replies that are waited for come past the time-out (3 s), within the wait asked for.
        {"direction read late, waited for", Plan::Tps1200, [](auto& c) { return InSet2(c, LateReplyTo("2107", 4500)); },
         0, {Ask(DlgYes, "接收数据", Wait3)}, End::Finished},
        // Distance start and poll, angle read.
        {"distance start refused, measured again", Plan::Tps1200,
         [](auto& c) { return InSet2(c, ErrorCodeFor("%R1Q,2008:1,", 1)); }, 0, {Ask(DlgRetry, "测距", Wait3)},
         End::Finished},
        {"distance poll silent, given up", Plan::Tps1200,
         [](auto& c) { return InSet2(c, NoReplyTo("%R1Q,2108:3000")); }, 0,
         {Ask(DlgNo, "接收数据", Wait3), Notice(LostNotice)}, End::ContinueToTheEnd},
        {"angle reply cut before its end", Plan::Tps1200,
         [](auto& c) { return InSet2(c, CutReplyTo("%R1Q,2108:1000")); }, 0,
         {Ask(DlgNo, "接收数据", Wait3), Notice(LostNotice)}, End::ContinueToTheEnd},
        {"angle read refused once", Plan::Tps1200, [](auto& c) { return InSet2(c, ErrorCodeFor("%R1Q,2108:1000", 1)); },
         0, {}, End::Finished},
        {"angle read refused for good", Plan::Tps1200,
         [](auto& c) { return InSet2(c, Forever(ErrorCodeFor("%R1Q,2108:1000", 1284))); }, 0,
         {Notice(rondavo::AnglesRefusedNotice("P1", 1284))}, End::Stop},
        {"angle read refused three times, measured again on continue", Plan::Tps1200,
         [](auto& c) { return InSet2(c, Times(3, ErrorCodeFor("%R1Q,2108:1000", 1284))); }, 0,
         {Notice(rondavo::AnglesRefusedNotice("P1", 1284))}, End::ContinueToTheEnd},
        // Target recognition: asked before each distance, switched for a target aimed by hand.
        {"recognition query silent", Plan::Tps1200, [](auto& c) { return InSet2(c, NoReplyTo("18006"), 1); }, 0,
         {Ask(DlgNo, "接收数据", Wait3), Notice(LostNotice)}, End::ContinueToTheEnd},
        {"recognition back on silent", Plan::Tps1200Hand,
         [](auto& c) { return InSet2(c, NoReplyTo("%R1Q,18005:1")); }, 3,
         {Ask(DlgNo, "接收数据", Wait3), Notice(LostNotice)}, End::ContinueToTheEnd, true},
        // The line lost while recognition is off for the hand-aimed P2 (its distance, the 8th
        // poll): it is back on before the automatic P3 is aimed at.
        {"hand-aimed distance never answered", Plan::Tps1200Hand,
         [](auto& c) {
             sim::Fault f = NoReplyTo("%R1Q,2108:3000");
             f.skip = static_cast<int>(Hits(c, "%R1Q,2108:3000") / 2 + 1);
             return f;
         },
         3, {Ask(DlgNo, "接收数据", Wait3), Notice(LostNotice)}, End::ContinueToTheEnd, true},
        // One No to waiting is the line lost: the rest of the step sends and asks nothing
        // more, however many requests it has left, and the run pauses at once.
        {"fine adjustment's mode read silent once", Plan::Tps1200, [](auto& c) { return InSet2(c, NoReplyTo("2021")); },
         0, {Ask(DlgNo, "接收数据", Wait3), Notice(LostNotice)}, End::ContinueToTheEnd},
        {"silent for good from the fine adjustment", Plan::Tps1200, [](auto& c) { return SilentFrom(c, "2021"); }, 0,
         {Ask(DlgNo, "接收数据", Wait3), Notice(LostNotice)}, End::Stop},
        {"silent for good from the distance", Plan::Tps1200, [](auto& c) { return SilentFrom(c, "2008"); }, 0,
         {Ask(DlgNo, "接收数据", Wait3), Notice(LostNotice)}, End::Stop},
        {"TPS1000 silent for good from the distance", Plan::Tps1000,
         [](auto& c) { return SilentFrom(c, "%R1Q,2008:3,1"); }, 0, {Ask(DlgNo, "接收数据", Wait3), Notice(LostNotice)},
         End::Stop},
        {"SET silent for good from the distance", Plan::Set, [](auto& c) { return SilentFrom(c, "\x11"); }, 9,
         {Ask(DlgNo, "接收数据", Wait3), Notice(LostNotice)}, End::Stop},
        // TPS1000: angles with the inclination, its own recognition query.
        {"TPS1000 inclination angles refused", Plan::Tps1000, [](auto& c) { return InSet2(c, ErrorCodeFor("2003", 1)); },
         0, {}, End::Finished},
        {"TPS1000 recognition query refused", Plan::Tps1000,
         [](auto& c) { return InSet2(c, ErrorCodeFor("9019", 1), 1); }, 0, {}, End::Finished},
        {"TPS1000 angle read refused once", Plan::Tps1000,
         [](auto& c) { return InSet2(c, ErrorCodeFor("%R1Q,2108:1000", 1)); }, 0, {}, End::Finished},
        {"TPS1000 angle read refused for good", Plan::Tps1000,
         [](auto& c) { return InSet2(c, Forever(ErrorCodeFor("%R1Q,2108:1000", 1))); }, 0,
         {Notice(rondavo::AnglesRefusedNotice("P1", 1))}, End::Stop},
        // TPS1000, target recognition back on after the target aimed by hand.
        {"TPS1000 recognition back on refused once", Plan::Tps1000Hand,
         [](auto& c) { return InSet2(c, ErrorCodeFor("%R1Q,9018:1", 1)); }, 3, {}, End::Finished},
        {"TPS1000 recognition back on refused twice, on again at continue", Plan::Tps1000Hand,
         [](auto& c) { return InSet2(c, Times(2, ErrorCodeFor("%R1Q,9018:1", 1))); }, 3, {Notice(recognition)},
         End::ContinueToTheEnd},
        {"TPS1000 recognition back on refused for good", Plan::Tps1000Hand,
         [](auto& c) { return InSet2(c, Forever(ErrorCodeFor("%R1Q,9018:1", 1))); }, 3, {Notice(recognition)},
         End::Stop},
        // SET, aimed by hand: angles, distance and the station record read at the set's end.
        {"SET angles never answered", Plan::Set, [](auto& c) { return InSet2(c, NoReplyTo("Ee")); }, 9,
         {Ask(DlgNo, "接收数据", Wait3), Notice(LostNotice)}, End::ContinueToTheEnd, true},
        // The SET's short error reply cannot be read: its answer is the no-reply code.
        {"SET angles refused once", Plan::Set, [](auto& c) { return InSet2(c, ErrorCodeFor("Ee", 1)); }, 9,
         {Notice(setAngles)}, End::Finished},
        {"SET angles refused for good", Plan::Set, [](auto& c) { return InSet2(c, Forever(ErrorCodeFor("Ee", 1))); }, 9,
         {Notice(setAngles), Notice(setAngles), Notice(rondavo::AnglesRefusedNotice("P1", 65535))}, End::Stop},
        {"SET distance without a signal", Plan::Set, [](auto& c) { return InSet2(c, ErrorCodeFor("Ea", 1)); }, 9,
         {Ask(DlgRetry, "", rondavo::DistanceQuestion), Notice("正镜 测量   距离\r照准 P1 点后按 OK !")},
         End::Finished},
        {"SET atmosphere late, waited for", Plan::Set, [](auto& c) { return Last(c, LateReplyTo("De", 4500)); }, 16,
         {Ask(DlgYes, "接收数据", Wait3)}, End::Finished},
        // The weather read at the set's end: never a weather the instrument did not give.
        {"SET atmosphere garbled once", Plan::Set, [](auto& c) { return Last(c, GarbledReplyTo("De")); }, 16, {},
         End::Finished},
        {"SET atmosphere garbled for good", Plan::Set,
         [](auto& c) { return Last(c, Forever(GarbledReplyTo("De"))); }, 16, {Notice(weather2)}, End::Stop},
        {"atmosphere refused once", Plan::Tps1200, [](auto& c) { return Last(c, ErrorCodeFor("2029", 1)); }, 0, {},
         End::Finished},
        {"atmosphere refused for good", Plan::Tps1200,
         [](auto& c) { return Last(c, Forever(ErrorCodeFor("2029", 1))); }, 0, {Notice(weather2)}, End::Stop},
        {"atmosphere short", Plan::Tps1200, [](auto& c) { return Last(c, Times(2, CutReplyTo("2029", -1, true))); },
         0, {Notice(weather2)}, End::ContinueToTheEnd},
        {"atmosphere never answered", Plan::Tps1200, [](auto& c) { return Last(c, NoReplyTo("2029")); }, 0,
         {Ask(DlgNo, "接收数据", Wait3), Notice(LostNotice)}, End::ContinueToTheEnd},
        {"TPS1000 atmosphere refused twice, read again on continue", Plan::Tps1000,
         [](auto& c) { return Last(c, Times(2, ErrorCodeFor("2029", 1))); }, 0, {Notice(weather2)},
         End::ContinueToTheEnd},
    };

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RunRow(row);
    }
}

// ---- the user ends a wait for a turn that never answers

namespace {

struct SilentTurnBench {
    // The first positioning of set 2 never answers (once or for good), or answers after
    // lateMs on the run's clock.
    explicit SilentTurnBench(bool forGood, int lateMs = 0)
        : clean(Clean(Plan::Tps1200))
    {
        Prepare(b, Plan::Tps1200);
        sim::Fault silent = InSet2(clean, lateMs > 0 ? sim::LateReplyTo("9027", lateMs) : sim::NoReplyTo("9027"));
        if (forGood) silent.times = -1;
        skip = static_cast<std::size_t>(silent.skip);
        b.station->AddFault(silent);
    }

    // Starts the run and serves it until the silent positioning is on the line.
    bool StartAndWaitForTheTurn()
    {
        b.run->btnSVYClick();
        return b.ui.ServeFor([&] {
            CleanRun now;
            now.requests = b.station->requests();
            return Hits(now, "9027") > skip;
        });
    }

    double Now() { return b.clock->monotonicMs(); }
    // The time the run's clock was polled, without its fixed waits.
    double Polled() { return b.skip.RealTimeMs(); }

    // From the silent turn's start its time passes at a twentieth of real time: what ends
    // the wait at once has 3 s of real time for the 150 ms of polling it is given on the
    // clock, however slow the machine, while one that waits for the reply time-out (3 s)
    // polls for all of it, a minute of real time. Set before the start.
    void SlowTheSilence()
    {
        b.station->peer().setBeforeTaking([this](const std::string& request) {
            if (request.rfind("%R1Q,9027:", 0) == 0 && ++turnsTaken > skip) b.skip.SetSpeed(0.05);
        });
    }

    const CleanRun& clean;
    RunBench b{true};
    std::size_t skip = 0;
    std::size_t turnsTaken = 0;  // on the line's thread
};

}  // namespace

TEST(RunEndsASilentTurn, StopEndsTheWaitAtOnceAndSavesTheFinishedSet)
{
    SilentTurnBench t(true);
    t.b.dialogs.acknowledge(rondavo::UnfinishedSetNotice(2));
    t.b.dialogs.acknowledge("完成任务!");
    t.SlowTheSilence();
    ASSERT_TRUE(t.StartAndWaitForTheTurn());
    const double pressed = t.Polled();
    t.b.run->btnSVYClick();  // "暂停": the turn is within its time and goes on
    t.b.run->btnStopSVYClick();
    // Far below the reply time-out (3 s), let alone the turn bound.
    EXPECT_LT(t.Polled() - pressed, 150.0);
    EXPECT_FALSE(t.b.run->RunExists());
    EXPECT_EQ(t.b.state.DataSaved, 1);
    EXPECT_EQ(TimesAside(FileLines(t.b.RunFolder() + "/STN_A.B1")), t.clean.b1);
    EXPECT_FALSE(std::filesystem::exists(t.b.RunFolder() + "/STN_A.B2"));
    ExpectOnlyCleanReadings(t.b.state.SetRecords, t.clean);
    EXPECT_EQ(t.b.dialogs.remaining(), 0u);
}

TEST(RunEndsASilentTurn, ClosingTheWindowEndsTheWaitAtOnce)
{
    SilentTurnBench t(true);
    t.SlowTheSilence();
    ASSERT_TRUE(t.StartAndWaitForTheTurn());
    const double pressed = t.Polled();
    t.b.run->CloseRun();
    EXPECT_LT(t.Polled() - pressed, 150.0);
    EXPECT_FALSE(t.b.run->RunExists());
    EXPECT_TRUE(t.b.dialogs.asked().empty());  // no notice, no question
}

TEST(RunEndsASilentTurn, PauseEndsTheOverdueWaitAndContinueMeasuresTheTargetAgain)
{
    SilentTurnBench t(false);
    t.b.dialogs.acknowledge("完成任务!");
    // Slowed until the pause is pressed: a slow test thread still presses it during the turn.
    t.SlowTheSilence();
    ASSERT_TRUE(t.StartAndWaitForTheTurn());
    // The time-out passes in 0.6 s; the thread then has over 3 s of real time to park.
    t.b.skip.SetSpeed(5.0);
    const double pressed = t.Now();
    t.b.run->btnSVYClick();
    ASSERT_TRUE(t.b.Parked());
    // Once the reply was overdue (3 s), not at the turn bound.
    EXPECT_LT(t.Now() - pressed, 20000.0);
    EXPECT_TRUE(t.b.dialogs.asked().empty());

    // The user aims during the pause: the instrument turns.
    TTheodoliteServer& d = *t.b.instrument.CurrentDriver;
    const sim::Scene scene = t.b.station->scene();
    const std::size_t before = t.b.station->requests().size();
    EXPECT_TRUE(d.TurnTo(scene.targets[1].hz, scene.targets[1].v, 1));
    EXPECT_GT(t.b.station->requests().size(), before);
    EXPECT_NEAR(t.b.station->scene().sightHz, scene.targets[1].hz, 1e-9);

    t.b.run->btnSVYClick();
    ASSERT_TRUE(t.b.Finished());
    EXPECT_EQ(t.b.dialogs.remaining(), 0u);
    EXPECT_EQ(TimesAside(FileLines(t.b.RunFolder() + "/STN_A.B1")), t.clean.b1);
    EXPECT_EQ(TimesAside(FileLines(t.b.RunFolder() + "/STN_A.B2")), t.clean.b2);
    EXPECT_EQ(TimesAside(FileLines(t.b.Path("SURVEY/STN_A"))), t.clean.station);
}

TEST(RunEndsASilentTurn, PauseLetsATurnWithinItsTimeFinish)
{
    // Within the reply time-out (3 s); slowed until the pause is pressed, so the turn is
    // surely still on its way then.
    SilentTurnBench t(false, 2000);
    t.b.dialogs.acknowledge("完成任务!");
    t.SlowTheSilence();
    ASSERT_TRUE(t.StartAndWaitForTheTurn());
    t.b.run->btnSVYClick();
    t.b.skip.SetSpeed(20.0);
    ASSERT_TRUE(t.b.Parked());
    t.b.run->btnSVYClick();
    ASSERT_TRUE(t.b.Finished());
    // The turn was taken, not made again.
    CleanRun run;
    run.requests = t.b.station->requests();
    EXPECT_EQ(Hits(run, "9027"), Hits(t.clean, "9027"));
    EXPECT_EQ(TimesAside(FileLines(t.b.RunFolder() + "/STN_A.B2")), t.clean.b2);
    EXPECT_EQ(t.b.dialogs.remaining(), 0u);
}

// ---- a request for the set during the pause at its end

namespace {

constexpr char WeatherRequest[] = "%R1Q,2029:";

std::size_t WeatherRequests(const std::vector<std::string>& requests, std::size_t from = 0)
{
    return static_cast<std::size_t>(std::count_if(requests.begin() + static_cast<std::ptrdiff_t>(from), requests.end(),
                                                  [](const std::string& r) { return r.rfind(WeatherRequest, 0) == 0; }));
}

}  // namespace

// "测回重测" and "测回取消" in the pause for set 1's weather act at once: no weather is read
// for the attempt given up, whether the instrument gives it again later or never.
TEST(RunSetEndPause, SetAgainOrCancelThereActsAtOnceWithoutReadingTheWeather)
{
    struct Case {
        const char* name;
        void (rondavo::TMeasRun::*press)();
        bool forGood;  // the weather is refused for good, else twice (set 1's two attempts)
        std::vector<std::uint8_t> statuses;
        std::size_t weatherAfter;  // weather requests after the press
        int pausedAgainIn;         // for good: the set whose weather pauses the run next
    };
    const Case cases[] = {
        {"set again, the weather back", &rondavo::TMeasRun::btnSetAgainClick, false, {255, 0, 0}, 2, 0},
        {"cancel, the weather back", &rondavo::TMeasRun::BtnSetCancelClick, false, {255, 0}, 1, 0},
        // Set 1 measured again pauses at its own end; cancelled, set 2 does.
        {"set again, refused for good", &rondavo::TMeasRun::btnSetAgainClick, true, {255, 255}, 2, 1},
        {"cancel, refused for good", &rondavo::TMeasRun::BtnSetCancelClick, true, {255, 255}, 2, 2},
    };
    const CleanRun& clean = Clean(Plan::Tps1200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunBench b(true);
        Prepare(b, Plan::Tps1200);
        b.station->AddFault(c.forGood ? Forever(sim::ErrorCodeFor("2029", 1)) : Times(2, sim::ErrorCodeFor("2029", 1)));
        b.dialogs.acknowledge(rondavo::SetWeatherFailedNotice(1));
        if (c.forGood) {
            b.dialogs.acknowledge(rondavo::SetWeatherFailedNotice(c.pausedAgainIn));
            b.dialogs.acknowledge(rondavo::UnfinishedSetNotice(c.pausedAgainIn));
        }
        b.dialogs.acknowledge("完成任务!");
        b.run->btnSVYClick();
        ASSERT_TRUE(b.Parked());
        const std::size_t pressedAt = b.station->requests().size();
        ASSERT_EQ(WeatherRequests(b.station->requests()), 2u);
        (b.run.get()->*c.press)();
        if (c.forGood) {
            ASSERT_TRUE(b.ui.ServeFor([&] { return b.dialogs.remaining() == 2 && b.run->ThreadParked(); }));
            b.run->btnStopSVYClick();
        }
        ASSERT_TRUE(b.Finished());
        EXPECT_EQ(b.dialogs.remaining(), 0u);

        // Straight on to the next attempt: its first request is no weather.
        const std::vector<std::string> requests = b.station->requests();
        ASSERT_GT(requests.size(), pressedAt);
        EXPECT_NE(requests[pressedAt].rfind(WeatherRequest, 0), 0u) << requests[pressedAt];
        EXPECT_EQ(WeatherRequests(requests, pressedAt), c.weatherAfter);
        const TstnSurveydata& sets = b.state.SetRecords;
        std::vector<std::uint8_t> statuses;
        for (const auto& set : sets) statuses.push_back(set.status);
        EXPECT_EQ(statuses, c.statuses);
        // The attempt given up holds no weather: none was read for it.
        EXPECT_EQ(sets[0].temperature, 0.0f);
        EXPECT_EQ(sets[0].pressure, 0.0f);
        ExpectOnlyCleanReadings(TstnSurveydata(sets.begin() + 1, sets.end()), clean);
        if (!c.forGood) {
            EXPECT_EQ(sets.back().temperature, clean.sets[1].temperature);
        }
    }
}

// ---- a set the run kept unfinished, in the station check

// "结束" in set 2's weather pause keeps the set with every reading but no weather; "结束"
// in its face right keeps it without the face-right readings of P1 and P2. Either stays
// discarded in the station check, with the reason: counted, it would give results the
// instrument did not give.
TEST(RunUnfinishedSet, TheStationCheckKeepsItDiscarded)
{
    const CleanRun& clean = Clean(Plan::Tps1200);
    const struct {
        const char* name;
        bool weatherPause;
        std::string refusal;
    } cases[] = {
        {"stopped in the weather pause", true, "第2测回没有读到仪器的温度和气压，斜距无法改正，不能取消测回作废!"},
        {"stopped in face right", false, "第2测回P1倒镜没有方向值读数，不能取消测回作废!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunBench b(true);
        Prepare(b, Plan::Tps1200);
        if (c.weatherPause) {
            // Set 2's weather refused at both attempts: the run pauses with the set open.
            sim::Fault refused = Times(2, sim::ErrorCodeFor("2029", 1));
            refused.skip = static_cast<int>(Hits(clean, "2029")) - 1;
            b.station->AddFault(refused);
            b.dialogs.acknowledge(rondavo::SetWeatherFailedNotice(2));
        } else {
            // Paused as face right comes to P2, P3 measured in it.
            b.PauseWhen([&b] { return b.ui.caption == "2/2:倒:P2"; });
        }
        b.dialogs.acknowledge(rondavo::UnfinishedSetNotice(2));
        b.dialogs.acknowledge("完成任务!");
        b.run->btnSVYClick();
        ASSERT_TRUE(b.Parked());
        b.run->btnStopSVYClick();
        ASSERT_TRUE(b.Finished());
        EXPECT_EQ(b.dialogs.remaining(), 0u);

        const std::vector<std::string> file = FileLines(b.Path("SURVEY/STN_A"));
        const auto mark = std::find(file.begin(), file.end(), "=2");
        ASSERT_NE(mark, file.end());
        const std::vector<std::string> setLine = SplitToList(*(mark + 1), ',');
        EXPECT_EQ(setLine[0], "255");
        EXPECT_EQ(setLine[2] + "," + setLine[3], "0.00,0.00");

        TStationCheckState state;
        TStationCheckSession session(state);
        session.Limits = b.state.MeasLimits;
        session.RunCheck(file, b.dialogs);
        const std::optional<std::vector<std::string>> before = session.WriteBack();
        ASSERT_TRUE(before.has_value());
        ASSERT_TRUE(session.ShowRoundData(1));
        std::string refusal;
        EXPECT_FALSE(session.SetShownRoundDiscarded(false, &refusal));
        EXPECT_EQ(refusal, c.refusal);
        EXPECT_EQ(state.CheckStationData[1].status, StatusDiscarded);
        EXPECT_EQ(session.WriteBack(), before);
        // Set 1, measured whole, is taken back after a discard as before.
        ASSERT_TRUE(session.ShowRoundData(0));
        EXPECT_TRUE(session.SetShownRoundDiscarded(true));
        EXPECT_TRUE(session.SetShownRoundDiscarded(false));
        EXPECT_EQ(state.CheckStationData[0].status, StatusNormal);
    }
}

// A set given up during face right is not held for its weather: the refusal of its read
// pauses nothing, and the set is measured again at once.
TEST(RunSetEndPause, ASetAbandonedInFaceRightIsNotHeldForItsWeather)
{
    const CleanRun& clean = Clean(Plan::Tps1200);
    RunBench b(true);
    Prepare(b, Plan::Tps1200);
    b.station->AddFault(Times(2, sim::ErrorCodeFor("2029", 1)));  // the abandoned set's two attempts
    b.PauseWhen([&] { return b.ui.caption == "1/2:倒:P2"; });
    b.run->btnSVYClick();
    ASSERT_TRUE(b.Parked());
    b.dialogs.acknowledge("完成任务!");
    b.run->btnSetAgainClick();
    ASSERT_TRUE(b.Finished());
    EXPECT_EQ(b.dialogs.remaining(), 0u);
    EXPECT_EQ(WeatherRequests(b.station->requests()), 4u);
    const TstnSurveydata& sets = b.state.SetRecords;
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_EQ(sets[0].status, StatusDiscarded);
    EXPECT_EQ(sets[0].temperature, 0.0f);
    EXPECT_EQ(TimesAside(FileLines(b.RunFolder() + "/STN_A.B2")), clean.b1);
    EXPECT_EQ(TimesAside(FileLines(b.RunFolder() + "/STN_A.B3")), clean.b2);
}
