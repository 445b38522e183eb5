#include "measuring/target_measure.h"

#include <algorithm>
#include <cmath>

#include "foundation/angles.h"
#include "foundation/number_text.h"
#include "measuring/learned_row.h"
#include "measuring/meas_grid.h"
#include "measuring/meas_run.h"
#include "measuring/name_text.h"
#include "records/set_reduction.h"

namespace rondavo {

using namespace ui_names;

// ---- rules -----------------------------------------------------------------------------

TSearchWindows SearchWindows(double prismSpacing, double horizDistance, double heightDiff)
{
    TSearchWindows w;
    if (horizDistance > 0.0) w.hz = prismSpacing / horizDistance;
    const double slope2 = horizDistance * horizDistance + heightDiff * heightDiff;
    if (slope2 > 0.0) w.v = prismSpacing / std::sqrt(slope2);
    return w;
}

double AimedDirection(double learnedHzDms, bool faceLeft)
{
    if (faceLeft) return DmsToRad(learnedHzDms);
    // d.mmss: only the degrees change.
    return DmsToRad(learnedHzDms < 180.0 ? learnedHzDms + 180.0 : learnedHzDms - 180.0);
}

double AimedZenith(double learnedVDms, bool faceLeft)
{
    return faceLeft ? DmsToRad(learnedVDms) : TwoPi - DmsToRad(learnedVDms);
}

std::string ManualAimText(bool faceLeft, bool directions, bool zenith, bool distances, const std::string& name)
{
    std::string text = faceLeft ? "正镜 " : "倒镜 ";
    text += "测量 ";
    text += directions ? "方向值" : "";
    text += " ";
    text += zenith ? "天顶距" : "";
    text += " ";
    text += distances ? "距离" : "";
    text += "\r照准 " + name + " 点后按 OK !";
    return text;
}

std::string AngleCellText(double dms)
{
    const std::string text = FloatToStrFmt(dms, 12, 5);
    if (dms < 10.0) return "  " + text;
    if (dms < 100.0) return " " + text;
    return text;
}

std::string FaceDifferenceQuestion(bool twoCOver, bool indexErrorOver)
{
    std::string text;
    if (twoCOver) text += "方向值";
    if (indexErrorOver) text += "天顶距";
    return text + "正倒镜测量差异太大!\r\n如果接受本次测量数据请按Yes,  不接受按No(重测)";
}

std::string TurnFailedNotice(const std::string& name)
{
    return "仪器没有转到目标 " + name + "，测量暂停!";
}

std::string FineAimFailedNotice(const std::string& name)
{
    return "目标 " + name + " 精确照准没有完成，测量暂停!";
}

std::string AnglesRefusedNotice(const std::string& name, int code)
{
    return "仪器没有测出目标 " + name + " 的角度(代码 " + IntText(code) + ")，测量暂停!";
}

std::string RecognitionFailedNotice()
{
    return "仪器没有打开自动照准，测量暂停!";
}

std::string LearnDifferenceQuestion()
{
    return "本次测量与点学习的位置差异超过" + FloatToStrFmt(FaceLimitRad * Rho, 12, 0) +
           "秒!\r\n如果接受本次测量数据按Yes,  不接受按No(重测)";
}

std::string DistanceRepeatQuestion(int failures)
{
    return "距离读数连续" + IntText(failures) + "次超限！重测请按【重试】,否则按【忽略】：";
}

bool DistanceReadingsWithin(const std::vector<std::string>& readings, int wanted, int limitMm)
{
    if (wanted > 1) {
        if (readings.empty()) return true;
        double lo = StrToFloatSafe(readings.front());
        double hi = lo;
        for (const std::string& r : readings) {
            const double v = StrToFloatSafe(r);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        return (hi - lo) * 1000.0 <= limitMm;
    }
    if (wanted == 1) return !readings.empty() && StrToFloatSafe(readings.front()) != 0.0;
    return true;
}

std::optional<double> FaceDistanceMean(const TgeneralSurvey& rec, bool faceLeft)
{
    const int first = (faceLeft ? 0 : ReadingsPerFace(rec)) + rec.nH + rec.nV;
    double sum = 0.0;
    int count = 0;
    for (int j = 0; j < rec.nS; ++j) {
        const double d = ReadingAt(rec, first + j);
        if (d > 0.0) {
            sum += d;
            ++count;
        }
    }
    if (count == 0) return std::nullopt;
    return sum / count;
}

bool FaceDistancesWithin(double left, double right, int limitMm)
{
    return std::fabs(right - left) * 1000.0 <= limitMm;
}

std::string FaceDistanceQuestion(double left, double right)
{
    return "正倒镜距离差异超限！正镜" + FloatToStrFmt(left, 12, 4) + "m，倒镜" + FloatToStrFmt(right, 12, 4) +
           "m\r\n重测请按【重试】,否则按【忽略】：";
}

// ---- steps on the UI thread --------------------------------------------------------------

void ShowTargetProgress(TMeasRun& run)
{
    IRunUi& ui = run.Ui();
    const TRunControl& rc = run.Control();
    const std::string sets =
        IntText(rc.CurrentSetIndex + 1) + "/" + IntText(static_cast<long long>(run.State().TaskList.size()));
    const std::string face = rc.FaceLeft ? "正" : "倒";
    const std::string name = ui.Cell(MeasGrid, MeasColName, FaceLeftRow(rc.CurrentTargetIndex));
    ui.SetText("Label30", sets);
    ui.SetText("Label1", face);
    ui.SetText("Label31", name);
    ui.SetCaption(sets + ":" + face + ":" + name);
}

void PromptManualAim(TMeasRun& run, bool directions, bool zenith, bool distances)
{
    const TRunControl& rc = run.Control();
    const std::string name = run.Ui().Cell(MeasGrid, MeasColName, FaceLeftRow(rc.CurrentTargetIndex));
    run.Clock().beep();
    run.Dialogs().notice("", ManualAimText(rc.FaceLeft == 1, directions, zenith, distances, name));
}

void CheckDistanceReadings(TMeasRun& run)
{
    TTargetWork& w = run.Work;
    const auto ask = [&](const std::string& question) {
        w.DistanceAccepted = run.Dialogs().ask("", question, DlgType::Warning, DlgRetryIgnore) == DlgIgnore ? 2 : 0;
    };
    if (w.TypedNotNumber) {
        ask(DistanceNotNumberQuestion);
        return;
    }
    const bool within = DistanceReadingsWithin(w.ReadingList, run.Control().DistReadingCount,
                                               run.State().MeasLimits.distSpreadLimit);
    if (within) {
        w.DistanceAccepted = 1;
        w.SpreadFailures = 0;
    } else if (run.Driver() && run.Driver()->MeasureMode == 2) {
        // The instrument aimed by itself: measured again without asking, but a limit it cannot
        // meet (0, or tighter than its noise) must not keep it measuring for ever.
        if (++w.SpreadFailures < AutoDistanceAttempts) {
            w.DistanceAccepted = 0;
            return;
        }
        w.SpreadFailures = 0;
        ask(DistanceRepeatQuestion(AutoDistanceAttempts));
    } else {
        ask(DistanceQuestion);
    }
}

// ---- the target, on the measuring thread ----------------------------------------------------

namespace {

// The driver's mode as it was when the target started, back on every way out.
class TModeRestore {
public:
    explicit TModeRestore(TTheodoliteServer& d) : d_(d), mode_(d.MeasureMode.load()) {}
    ~TModeRestore() { d_.MeasureMode = mode_; }
    std::uint8_t mode() const { return mode_; }

private:
    TTheodoliteServer& d_;
    std::uint8_t mode_;
};

struct TTargetFacts {
    bool present = false;
    std::string name;
    int nH = 0, nV = 0, nS = 0;
    int learnRow = -1;
    double learnedHz = 0.0, learnedV = 0.0, horizDistance = 0.0, heightDiff = 0.0;
    double prismSpacing = 0.0;
};

struct TWanted {
    bool directions = false;
    bool zenith = false;
    bool distances = false;
    bool any() const { return directions || zenith || distances; }
    bool angles() const { return directions || zenith; }
};

struct TAngleReading {
    bool failed = false;
    int code = 0;  // the instrument's answer when failed
    double hz = 0.0;
    double v = 0.0;
};

struct TFaceDiff {
    double twoC = 0.0;
    double indexError = 0.0;
};

// statusS is 255 exactly while a distance stored for the record is 0: the face-left block
// once face right is reached, and the slots of this face written so far.
void UpdateDistanceStatus(TgeneralSurvey& rec, bool faceLeft, int highestSlot)
{
    const int n = ReadingsPerFace(rec);
    const int first = rec.nH + rec.nV;
    bool zero = false;
    if (!faceLeft) {
        for (int j = 0; j < rec.nS; ++j) zero = zero || ReadingAt(rec, first + j) == 0.0;
    }
    const int offset = faceLeft ? 0 : n;
    for (int j = 0; j <= highestSlot && j < rec.nS; ++j) zero = zero || ReadingAt(rec, offset + first + j) == 0.0;
    if (zero)
        rec.statusS = StatusDiscarded;
    else if (rec.statusS == StatusDiscarded)
        rec.statusS = StatusNormal;
}

void StoreReading(TgeneralSurvey& rec, int index, double value)
{
    if (index >= 0 && static_cast<std::size_t>(index) < rec.readings.size())
        rec.readings[static_cast<std::size_t>(index)] = value;
}

// One call of MeasureTarget: the steps of the chain and what they share. The driver is
// taken afresh at every request; only the mode restore keeps it across the chain's
// boundaries, inside MeasureTarget's TDriverHold, so a driver change first leaves the chain.
class TTargetChain {
public:
    TTargetChain(TMeasRun& run, bool handAiming)
        : run_(run), rc_(run.Control()), w_(run.Work), handAiming_(handAiming), index_(rc_.CurrentTargetIndex),
          faceLeft_(rc_.FaceLeft == 1), row_(faceLeft_ ? FaceLeftRow(index_) : FaceRightRow(index_)),
          learning_(run.Driver()->MeasureMode == 2)
    {
    }

    bool ReadFacts();
    bool RecognitionOwed() const { return w_.RecognitionOff; }
    bool SwitchRecognitionOn();
    bool FirstAim();
    // The driver's mode when the target started: the steps go by it, not by the mode set
    // for aiming by hand.
    void SetStartMode(std::uint8_t mode) { mode_ = mode; }
    TWanted Wanted() const;
    bool RequestPending() const;
    bool FineAimOrPrompt(const TWanted& want);
    bool Distance();
    bool Angles(const TWanted& want);

    // A lost line: the run pauses, and the target is measured again from its start when
    // the user goes on.
    bool Lost();

private:
    TTheodoliteServer& Driver() { return *run_.Driver(); }
    bool UserEnded();
    void PauseTarget(const std::string& notice);

    struct TDistanceText {
        std::string text;
        bool typedNotNumber = false;  // typed input that is no number (read as 0)
    };
    TDistanceText MeasureDistanceText();
    void ShowAndStoreDistance(const std::string& text);
    void CheckDistances();
    bool FaceDistancesAccepted();
    void ForgetFaceDistances();
    void StoreTargetWeather();

    TAngleReading ReadAngles();
    TFaceDiff ShowAngles(const TWanted& want, double hz, double v);
    bool FacesAccepted(const TFaceDiff& diff);
    bool LearningAccepted(const TWanted& want, double hz, double v);
    void StoreAngles(const TWanted& want, double hz, bool hzValid, double v, bool vValid);

    TMeasRun& run_;
    TRunControl& rc_;
    TTargetWork& w_;
    const bool handAiming_;
    const int index_;
    const bool faceLeft_;
    const int row_;
    const bool learning_;
    TTargetFacts facts_;
    int faceOffset_ = 0;
    std::uint8_t mode_ = 0;  // the driver's mode when the target started
    TSearchWindows windows_;
    double aimedHz_ = 0.0;
    double aimedV_ = 0.0;
    bool aimedFromLearning_ = false;
    int angleRefusals_ = 0;  // in a row
};

bool TTargetChain::ReadFacts()
{
    const int leftRow = FaceLeftRow(index_);
    facts_ = run_.OnUi([&] {
        TTargetFacts f;
        const TgeneralSurvey* rec = run_.TargetRecord(index_);
        if (!rec) return f;
        f.present = true;
        f.nH = rec->nH;
        f.nV = rec->nV;
        f.nS = rec->nS;
        IRunUi& ui = run_.Ui();
        f.name = Trim(ui.Cell(MeasGrid, MeasColName, leftRow));
        if (learning_) {
            const int aimRow = run_.LearnedNames.AimRow(ui, f.name);
            // Aimed by hand, the target takes its row by name: the user aims, and the run
            // only keeps the row's learned values up to date.
            f.learnRow = handAiming_ ? FindLearnRow(ui, f.name) : aimRow;
            if (f.learnRow > 0) {
                f.learnedHz = StrToFloatSafe(ui.Cell(LearnGrid, LearnColDirection, f.learnRow));
                f.learnedV = StrToFloatSafe(ui.Cell(LearnGrid, LearnColZenith, f.learnRow));
                f.horizDistance = StrToFloatSafe(ui.Cell(LearnGrid, LearnColHorizDistance, f.learnRow));
                f.heightDiff = StrToFloatSafe(ui.Cell(LearnGrid, LearnColHeightDiff, f.learnRow));
            }
            f.prismSpacing = StrToFloatSafe(TakeRunBox(run_, TRunBoxId::PrismSpacing));
        }
        return f;
    });
    faceOffset_ = faceLeft_ ? 0 : facts_.nH + facts_.nV + facts_.nS;
    return facts_.present;
}

bool TTargetChain::Lost()
{
    if (!run_.LinkLost()) return false;
    run_.OnUi([&] {
        if (rc_.RunState == RunGoOn) rc_.RunState = RunTargetAgain;
    });
    run_.PauseForLostLink();
    return true;
}

// The user's pause or stop ended a request: no notice, the target again from its start.
bool TTargetChain::UserEnded()
{
    if (!run_.WaitEndedByUser()) return false;
    std::int32_t goOn = RunGoOn;
    rc_.RunState.compare_exchange_strong(goOn, RunTargetAgain);
    return true;
}

// The instrument did not do what the target needs: pause, and measure it again on continue.
void TTargetChain::PauseTarget(const std::string& notice)
{
    run_.OnUi([&] {
        if (rc_.RunState == RunGoOn) rc_.RunState = RunTargetAgain;
    });
    run_.PauseWithNotice(notice);
}

// Recognition the run switched off for a target aimed by hand. A refusal is asked once
// more; then the run pauses, and every continue asks again: the automatic targets after
// this one cannot aim without it. False when the line is lost.
bool TTargetChain::SwitchRecognitionOn()
{
    for (;;) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            bool on = false;
            run_.RequestSurely([&] { on = Driver().SetAtrEnabled(true); });
            if (run_.LinkLost()) return false;
            if (on) {
                w_.RecognitionOff = false;
                return true;
            }
        }
        run_.PauseWithNotice(RecognitionFailedNotice());
    }
}

bool TTargetChain::FirstAim()
{
    aimedFromLearning_ = learning_ && facts_.learnRow > 0;
    if (!learning_) return true;
    run_.Status("初瞄目标");
    windows_ = SearchWindows(facts_.prismSpacing, facts_.horizDistance, facts_.heightDiff);
    aimedHz_ = AimedDirection(facts_.learnedHz, faceLeft_);
    aimedV_ = AimedZenith(facts_.learnedV, faceLeft_);
    if (!aimedFromLearning_) {
        // Nothing to turn to: no row holds this name, or a row renamed during the run holds
        // it with another target's direction. The user aims by hand; the instrument would
        // fine-aim from where it stands, or at the other target, and store it under this
        // name: as at a set's start, the run waits for the points.
        if (handAiming_) return true;
        run_.OnUi([&] {
            if (rc_.RunState == RunGoOn) rc_.RunState = RunTargetAgain;
            run_.PauseRun();
            run_.Dialogs().notice("", PointsMissingNotice);
            run_.Ui().ShowPage("PageControl2", "tabsheet_learnpnt");
        });
        return false;
    }
    // An error code is tried once more; a lost line or the turn bound is not.
    bool turned = false;
    for (int attempt = 0; attempt < 2 && !turned; ++attempt) {
        run_.Boundary();
        turned = Driver().TurnTo(aimedHz_, aimedV_, faceLeft_ ? 1 : -1);
        if (UserEnded()) return false;
        if (!turned && run_.LinkLost()) break;
    }
    if (turned) return true;
    // Whatever would be measured now is the previous target. A line that is gone is told as
    // such; a refused or unanswered turn names the target.
    if (run_.LineGone())
        Lost();
    else
        PauseTarget(TurnFailedNotice(facts_.name));
    return false;
}

TWanted TTargetChain::Wanted() const
{
    return {w_.DirReadingsDone < rc_.DirReadingCount, w_.ZenReadingsDone < rc_.ZenReadingCount,
            w_.DistReadingsDone < rc_.DistReadingCount};
}

bool TTargetChain::RequestPending() const
{
    const std::int32_t request = rc_.RunState;
    return request == RunTargetAgain || request == RunSetAgain || request == RunSetCancel;
}

bool TTargetChain::FineAimOrPrompt(const TWanted& want)
{
    run_.Status("精瞄目标");
    if (handAiming_) {
        run_.OnUi([&] { PromptManualAim(run_, want.directions, want.zenith, want.distances); });
        // The instrument measures after the user has aimed. Typed input (mode 0) stays
        // typed input.
        if (mode_ == 2) Driver().MeasureMode = 1;
    } else {
        bool aimed = false;
        for (int attempt = 0; attempt < 2 && !aimed; ++attempt) {
            run_.Boundary();
            aimed = Driver().FineAim(windows_.hz, windows_.v);
            if (UserEnded() || Lost()) return false;
            // The user's No is not asked again.
            if (Driver().AimDeclined) break;
        }
        if (!aimed && mode_ == 2) {
            PauseTarget(FineAimFailedNotice(facts_.name));
            return false;
        }
    }
    return rc_.RunState == RunGoOn;
}

bool TTargetChain::Distance()
{
    run_.Status("测距离");
    run_.Boundary();
    const bool atrOn = Driver().GetAtrEnabled();
    if (UserEnded() || Lost()) return false;
    const bool switchedOff = handAiming_ && atrOn;
    if (switchedOff) {
        Driver().SetAtrEnabled(false);
        w_.RecognitionOff = true;
    }
    const TDistanceText reading = MeasureDistanceText();
    const std::string& text = reading.text;
    // On a lost line it stays owed: the target's next start switches it on.
    if (switchedOff && !run_.LinkLost()) SwitchRecognitionOn();
    if (Lost()) return false;
    w_.ReadingList.push_back(text);
    if (reading.typedNotNumber) w_.TypedNotNumber = true;

    run_.Status("距离检查");
    ShowAndStoreDistance(text);
    if (w_.DistReadingsDone == rc_.DistReadingCount) CheckDistances();
    if (w_.DistReadingsDone == rc_.DistReadingCount && !FaceDistancesAccepted())
        run_.OnUi([&] { ForgetFaceDistances(); });
    StoreTargetWeather();
    return true;
}

TTargetChain::TDistanceText TTargetChain::MeasureDistanceText()
{
    return run_.OnUi([&] {
        TDistanceText r;
        TTheodoliteServer& d = Driver();
        // The reading and the reply it is read from in one hold of the driver.
        TTheodoliteServer::TDriverOperation op(d);
        if (!op) return r;
        const bool ok = d.MeasureDistanceOrAsk();
        const bool typed = d.MeasureMode == 0;
        // A failed request leaves the values of an earlier reply: no reading then.
        if (ok || typed) r.text = d.GetSlopeDistanceText(false);
        // Typed input keeps the text as it was typed in ReplyValues[2].
        r.typedNotNumber = typed && (d.ReplyValues.size() < 3 || !IsNumberText(d.ReplyValues[2]));
        return r;
    });
}

void TTargetChain::ShowAndStoreDistance(const std::string& text)
{
    run_.OnUi([&] {
        IRunUi& ui = run_.Ui();
        ui.SetCell(MeasGrid, MeasColDistance, row_, text);
        const double value = StrToFloatSafe(text);
        if (!faceLeft_ && ui.ColumnHidden(MeasGrid, MeasColDirection) && ui.ColumnHidden(MeasGrid, MeasColZenith) &&
            !ui.ColumnHidden(MeasGrid, MeasColDistance)) {
            const double left = StrToFloatSafe(ui.Cell(MeasGrid, MeasColDistance, row_ - 1));
            ui.SetCell(MeasGrid, MeasColFace, row_, FloatToStrFmt((value - left) * 1000.0, 12, 1));
        }
        TgeneralSurvey* rec = run_.TargetRecord(index_);
        if (!rec) return;
        const int slot = w_.DistReadingsDone;
        if (slot < facts_.nS) {
            StoreReading(*rec, facts_.nH + facts_.nV + slot + faceOffset_, value);
            w_.HighestDistSlot = std::max(w_.HighestDistSlot, slot);
        }
        if (value >= 0.0) w_.DistReadingsDone += 1;
        UpdateDistanceStatus(*rec, faceLeft_, w_.HighestDistSlot);
    });
}

void TTargetChain::CheckDistances()
{
    run_.OnUi([&] {
        CheckDistanceReadings(run_);
        if (w_.DistanceAccepted == 0) ForgetFaceDistances();
    });
}

// All distances of this face are measured again.
void TTargetChain::ForgetFaceDistances()
{
    w_.DistReadingsDone = 0;
    w_.ReadingList.clear();
    w_.TypedNotNumber = false;
}

// Typed readings: face right's distance against face left's, as the angles' 2C; a slip of
// the keys (a point forgotten) would be averaged into the result. The user decides.
bool TTargetChain::FaceDistancesAccepted()
{
    if (mode_ != 0 || faceLeft_) return true;
    const auto question = run_.OnUi([&]() -> std::optional<std::string> {
        const TgeneralSurvey* rec = run_.TargetRecord(index_);
        if (!rec) return std::nullopt;
        const std::optional<double> left = FaceDistanceMean(*rec, true);
        const std::optional<double> right = FaceDistanceMean(*rec, false);
        if (!left || !right || FaceDistancesWithin(*left, *right, run_.State().MeasLimits.distSpreadLimit))
            return std::nullopt;
        return FaceDistanceQuestion(*left, *right);
    });
    if (!question) return true;
    run_.Boundary();
    return run_.ThreadDialogs().ask(WarningCaption, *question, DlgType::Warning, DlgRetryIgnore) == DlgIgnore;
}

void TTargetChain::StoreTargetWeather()
{
    run_.OnUi([&] {
        TgeneralSurvey* rec = run_.TargetRecord(index_);
        if (!rec) return;
        if (mode_ == 0) {
            // Typed readings have no instrument weather to re-reduce from: any number goes.
            rec->temperature = static_cast<float>(StrToFloatSafe(TakeRunBox(run_, TRunBoxId::Temperature)));
            rec->pressure = static_cast<float>(StrToFloatSafe(TakeRunBox(run_, TRunBoxId::Pressure)));
            return;
        }
        // A box being retyped must not put its blank or half-typed value into the results.
        const std::string temperature = run_.Ui().Text("Edit3");
        const std::string pressure = run_.Ui().Text("Edit8");
        const std::string notice = run_.Boxes.weather.Take(temperature, pressure, rec->temperature, rec->pressure);
        if (!notice.empty()) run_.Dialogs().notice("", notice);
    });
}

bool TTargetChain::Angles(const TWanted& want)
{
    run_.Status("测角度");
    const TAngleReading angles = ReadAngles();
    if (Lost()) return false;
    if (angles.failed) {
        // Asked again with the next pass; an instrument that keeps refusing is told of.
        if (++angleRefusals_ < AngleRefusalLimit) return true;
        PauseTarget(AnglesRefusedNotice(facts_.name, angles.code));
        return false;
    }
    angleRefusals_ = 0;
    const double hz = angles.hz;
    const double v = angles.v;
    bool hzValid = want.directions ? IsAngle0To360(hz) : true;
    bool vValid = want.zenith ? IsAngle0To360(v) && (faceLeft_ ? v <= 180.0 : v >= 180.0) : true;

    run_.Status("角度检查");
    const TFaceDiff diff = ShowAngles(want, hz, v);
    if (!faceLeft_ && !FacesAccepted(diff)) {
        hzValid = false;
        vValid = false;
    }
    if (mode_ == 2 && aimedFromLearning_ && (hzValid || vValid) && !LearningAccepted(want, hz, v)) {
        hzValid = false;
        vValid = false;
    }
    if (hzValid && want.directions) w_.DirReadingsDone += 1;
    if (vValid && want.zenith) w_.ZenReadingsDone += 1;
    StoreAngles(want, hz, hzValid, v, vValid);
    return true;
}

TAngleReading TTargetChain::ReadAngles()
{
    return run_.OnUi([&] {
        TAngleReading a;
        TTheodoliteServer& d = Driver();
        // The reading and the reply it is read from in one hold of the driver.
        TTheodoliteServer::TDriverOperation op(d);
        if (!op) {
            a.failed = true;
            a.code = NoReplyCode;
            return a;
        }
        const bool ok = d.MeasureAnglesOrAsk();
        a.failed = !ok && d.MeasureMode != 0;
        // A failure that reads as success is a reply that could not be used.
        a.code = a.failed && d.ResultCode == 0 ? NoReplyCode : d.ResultCode;
        a.hz = d.GetHz();
        a.v = d.GetV();
        return a;
    });
}

TFaceDiff TTargetChain::ShowAngles(const TWanted& want, double hz, double v)
{
    return run_.OnUi([&] {
        TFaceDiff f;
        IRunUi& ui = run_.Ui();
        if (want.directions) ui.SetCell(MeasGrid, MeasColDirection, row_, AngleCellText(hz));
        if (want.zenith) ui.SetCell(MeasGrid, MeasColZenith, row_, AngleCellText(v));
        if (faceLeft_) return f;
        if (want.directions) f.twoC = TwoC(StrToFloatSafe(ui.Cell(MeasGrid, MeasColDirection, row_ - 1)), hz);
        if (!ui.ColumnHidden(MeasGrid, MeasColDirection))
            ui.SetCell(MeasGrid, MeasColFace, row_, FloatToStrFmt(f.twoC, 12, 1));
        if (want.zenith) f.indexError = IndexError(StrToFloatSafe(ui.Cell(MeasGrid, MeasColZenith, row_ - 1)), v);
        if (ui.ColumnHidden(MeasGrid, MeasColDirection) && !ui.ColumnHidden(MeasGrid, MeasColZenith))
            ui.SetCell(MeasGrid, MeasColFace, row_, FloatToStrFmt(f.indexError, 12, 1));
        return f;
    });
}

// Face right against face left: over the limit, the user decides.
bool TTargetChain::FacesAccepted(const TFaceDiff& diff)
{
    const bool twoCOver = std::fabs(diff.twoC) / Rho > FaceLimitRad;
    const bool indexOver = std::fabs(diff.indexError) / Rho > FaceLimitRad;
    if (!twoCOver && !indexOver) return true;
    run_.Boundary();
    return run_.ThreadDialogs().ask(WarningCaption, FaceDifferenceQuestion(twoCOver, indexOver), DlgType::Warning,
                                    DlgYesNo) == DlgYes;
}

// The reading against the direction the instrument was turned to: too far, the user decides.
bool TTargetChain::LearningAccepted(const TWanted& want, double hz, double v)
{
    const bool hzFar = want.directions && std::fabs(AngleDiff(aimedHz_, DmsToRad(hz))) > FaceLimitRad;
    const bool vFar = want.zenith && std::fabs(AngleDiff(aimedV_, DmsToRad(v))) > FaceLimitRad;
    if (!hzFar && !vFar) return true;
    run_.Boundary();
    return run_.ThreadDialogs().ask(WarningCaption, LearnDifferenceQuestion(), DlgType::Warning, DlgYesNo) == DlgYes;
}

void TTargetChain::StoreAngles(const TWanted& want, double hz, bool hzValid, double v, bool vValid)
{
    const bool closing = rc_.ClosureOn && index_ == rc_.TargetCount;
    run_.OnUi([&] {
        if (TgeneralSurvey* rec = run_.TargetRecord(index_)) {
            // A rejected or repeated reading of the face overwrites the earlier one.
            if (want.directions && facts_.nH > 0) StoreReading(*rec, faceOffset_, hz);
            if (want.zenith && facts_.nV > 0) StoreReading(*rec, faceOffset_ + facts_.nH, v);
        }
        if (faceLeft_ && mode_ == 2 && !closing && facts_.learnRow > 0) {
            // Only what was measured now refreshes the learned values.
            if (want.directions && hzValid)
                run_.Ui().SetCell(LearnGrid, LearnColDirection, facts_.learnRow, FloatToStrFmt(hz, 12, 4));
            if (want.zenith && vValid)
                run_.Ui().SetCell(LearnGrid, LearnColZenith, facts_.learnRow, FloatToStrFmt(v, 12, 4));
            run_.LearnedNames.Learned(run_.Ui(), facts_.learnRow, facts_.name);
        }
    });
}

}  // namespace

void MeasureTarget(TMeasRun& run, bool handAiming)
{
    TRunControl& rc = run.Control();
    // A set repeat or a cancel pressed while the run was held just before this target is
    // left for the run loop to act on.
    if (rc.CurrentTargetIndex < 1 || rc.RunState == RunSetAgain || rc.RunState == RunSetCancel) return;
    rc.RunState = RunGoOn;
    // Recognition still owed by an earlier target outlives the reset.
    const bool recognitionOff = run.Work.RecognitionOff;
    run.Work = TTargetWork{};
    run.Work.RecognitionOff = recognitionOff;
    // The mode restore below keeps the driver across the chain's boundaries.
    const TDriverHold hold(run);
    if (!hold.Driver()) return;

    TTargetChain target(run, handAiming);
    if (!target.ReadFacts()) return;
    if (target.RecognitionOwed() && !target.SwitchRecognitionOn()) {
        target.Lost();
        return;
    }
    if (!target.FirstAim()) return;

    TModeRestore restore(*run.Driver());
    target.SetStartMode(restore.mode());
    for (TWanted want = target.Wanted(); want.any(); want = target.Wanted()) {
        if (target.RequestPending()) return;
        if (!target.FineAimOrPrompt(want)) return;
        if (want.distances && !target.Distance()) return;
        if (want.angles() && !target.Angles(want)) return;
    }
}

}  // namespace rondavo
