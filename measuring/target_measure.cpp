#include "measuring/target_measure.h"

#include <algorithm>
#include <cmath>

#include "foundation/angles.h"
#include "foundation/number_text.h"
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

std::string LearnDifferenceQuestion()
{
    return "本次测量与点学习的位置差异超过" + FloatToStrFmt(FaceLimitRad * Rho, 12, 0) +
           "秒!\r\n如果接受本次测量数据按Yes,  不接受按No(重测)";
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
    const bool within = DistanceReadingsWithin(w.ReadingList, run.Control().DistReadingCount,
                                               run.State().MeasLimits.distSpreadLimit);
    if (within) {
        w.DistanceAccepted = 1;
    } else if (run.Driver() && run.Driver()->MeasureMode == 2) {
        w.DistanceAccepted = 0;  // the instrument aimed by itself: measured again without asking
    } else {
        w.DistanceAccepted =
            run.Dialogs().ask("", DistanceQuestion, DlgType::Warning, DlgRetryIgnore) == DlgIgnore ? 2 : 0;
    }
}

// ---- the target, on the measuring thread ----------------------------------------------------

int FindLearnRow(IRunUi& ui, const std::string& name)
{
    const int rows = ui.RowCount(LearnGrid);
    for (int r = 1; r < rows; ++r) {
        if (SameTextAscii(Trim(ui.Cell(LearnGrid, LearnColName, r)), name)) return r;
    }
    return -1;
}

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

}  // namespace

void MeasureTarget(TMeasRun& run, bool handAiming)
{
    TRunControl& rc = run.Control();
    const int index = rc.CurrentTargetIndex;
    // A set repeat or a cancel pressed while the run was held just before this target is
    // left for the run loop to act on.
    if (index < 1 || rc.RunState == RunSetAgain || rc.RunState == RunSetCancel) return;
    rc.RunState = RunGoOn;
    TTargetWork& w = run.Work;
    w = TTargetWork{};

    const TDriverHold hold(run);
    TTheodoliteServer* d = hold.Driver();
    if (!d) return;
    const bool faceLeft = rc.FaceLeft == 1;
    const int leftRow = FaceLeftRow(index);
    const int row = faceLeft ? leftRow : FaceRightRow(index);

    const bool learning = d->MeasureMode == 2;
    const TTargetFacts facts = run.OnUi([&] {
        TTargetFacts f;
        const TgeneralSurvey* rec = run.TargetRecord(index);
        if (!rec) return f;
        f.present = true;
        f.nH = rec->nH;
        f.nV = rec->nV;
        f.nS = rec->nS;
        IRunUi& ui = run.Ui();
        f.name = Trim(ui.Cell(MeasGrid, MeasColName, leftRow));
        if (learning) {
            f.learnRow = FindLearnRow(ui, f.name);
            if (f.learnRow > 0) {
                f.learnedHz = StrToFloatSafe(ui.Cell(LearnGrid, LearnColDirection, f.learnRow));
                f.learnedV = StrToFloatSafe(ui.Cell(LearnGrid, LearnColZenith, f.learnRow));
                f.horizDistance = StrToFloatSafe(ui.Cell(LearnGrid, LearnColHorizDistance, f.learnRow));
                f.heightDiff = StrToFloatSafe(ui.Cell(LearnGrid, LearnColHeightDiff, f.learnRow));
            }
            f.prismSpacing = StrToFloatSafe(ui.Text("Edit13"));
        }
        return f;
    });
    if (!facts.present) return;
    const int n = facts.nH + facts.nV + facts.nS;
    const int faceOffset = faceLeft ? 0 : n;

    // A lost line: the run pauses, and the target is measured again from its start when
    // the user goes on.
    const auto lost = [&] {
        if (!run.LinkLost()) return false;
        run.OnUi([&] {
            if (rc.RunState == RunGoOn) rc.RunState = RunTargetAgain;
        });
        run.PauseForLostLink();
        return true;
    };
    // The user's pause or stop ended a request: no notice, the target again from its start.
    const auto userEnded = [&] {
        if (!run.WaitEndedByUser()) return false;
        std::int32_t goOn = RunGoOn;
        rc.RunState.compare_exchange_strong(goOn, RunTargetAgain);
        return true;
    };
    // The instrument did not do what the target needs: pause, and measure it again on continue.
    const auto pauseTarget = [&](const std::string& notice) {
        run.OnUi([&] {
            if (rc.RunState == RunGoOn) rc.RunState = RunTargetAgain;
        });
        run.PauseWithNotice(notice);
    };

    // First aim from the learned direction.
    TSearchWindows windows;
    double aimedHz = 0.0;
    double aimedV = 0.0;
    const bool aimedFromLearning = learning && facts.learnRow > 0;
    if (learning) {
        run.Status("初瞄目标");
        windows = SearchWindows(facts.prismSpacing, facts.horizDistance, facts.heightDiff);
        aimedHz = AimedDirection(facts.learnedHz, faceLeft);
        aimedV = AimedZenith(facts.learnedV, faceLeft);
        // Without a learned row there is nothing to turn to.
        if (aimedFromLearning) {
            // An error code is tried once more; a lost line or the turn bound is not.
            bool turned = false;
            for (int attempt = 0; attempt < 2 && !turned; ++attempt) {
                run.Boundary();
                turned = d->TurnTo(aimedHz, aimedV, faceLeft ? 1 : -1);
                if (userEnded()) return;
                if (!turned && run.LinkLost()) break;
            }
            // Whatever would be measured now is the previous target. A line that is gone
            // is told as such; a refused or unanswered turn names the target.
            if (!turned) {
                if (run.LineGone())
                    lost();
                else
                    pauseTarget(TurnFailedNotice(facts.name));
                return;
            }
        }
    }

    TModeRestore restore(*d);
    const bool automatic = restore.mode() == 2;
    const auto wantDir = [&] { return w.DirReadingsDone < rc.DirReadingCount; };
    const auto wantZen = [&] { return w.ZenReadingsDone < rc.ZenReadingCount; };
    const auto wantDist = [&] { return w.DistReadingsDone < rc.DistReadingCount; };

    while (wantDir() || wantZen() || wantDist()) {
        const std::int32_t request = rc.RunState;
        if (request == RunTargetAgain || request == RunSetAgain || request == RunSetCancel) return;

        const bool dir = wantDir();
        const bool zen = wantZen();
        const bool dist = wantDist();

        run.Status("精瞄目标");
        if (handAiming) {
            run.OnUi([&] { PromptManualAim(run, dir, zen, dist); });
            // The instrument measures after the user has aimed. Typed input (mode 0) stays
            // typed input.
            if (restore.mode() == 2) d->MeasureMode = 1;
        } else {
            bool aimed = false;
            for (int attempt = 0; attempt < 2 && !aimed; ++attempt) {
                run.Boundary();
                aimed = d->FineAim(windows.hz, windows.v);
                if (userEnded() || lost()) return;
                // The user's No is not asked again.
                if (d->AimDeclined) break;
            }
            if (!aimed && automatic) {
                pauseTarget(FineAimFailedNotice(facts.name));
                return;
            }
        }
        if (rc.RunState != RunGoOn) return;

        if (dist) {
            run.Status("测距离");
            run.Boundary();
            const bool atrOn = d->GetAtrEnabled();
            if (userEnded() || lost()) return;
            const bool switchedOff = handAiming && atrOn;
            if (switchedOff) d->SetAtrEnabled(false);
            const std::string text = run.OnUi([&] {
                const bool ok = d->MeasureDistanceOrAsk();
                // A failed request leaves the values of an earlier reply: no reading then.
                return ok || d->MeasureMode == 0 ? d->GetSlopeDistanceText(false) : std::string();
            });
            const bool gone = run.LinkLost();
            // Recognition must come back on even when a pause kept the request in.
            if (switchedOff && !gone) run.RequestSurely([&] { d->SetAtrEnabled(true); });
            if (lost()) return;
            w.ReadingList.push_back(text);

            run.Status("距离检查");
            run.OnUi([&] {
                IRunUi& ui = run.Ui();
                ui.SetCell(MeasGrid, MeasColDistance, row, text);
                const double value = StrToFloatSafe(text);
                if (!faceLeft && ui.ColumnHidden(MeasGrid, MeasColDirection) &&
                    ui.ColumnHidden(MeasGrid, MeasColZenith) && !ui.ColumnHidden(MeasGrid, MeasColDistance)) {
                    const double left = StrToFloatSafe(ui.Cell(MeasGrid, MeasColDistance, row - 1));
                    ui.SetCell(MeasGrid, MeasColFace, row, FloatToStrFmt((value - left) * 1000.0, 12, 1));
                }
                TgeneralSurvey* rec = run.TargetRecord(index);
                if (!rec) return;
                const int slot = w.DistReadingsDone;
                if (slot < facts.nS) {
                    StoreReading(*rec, facts.nH + facts.nV + slot + faceOffset, value);
                    w.HighestDistSlot = std::max(w.HighestDistSlot, slot);
                }
                if (value >= 0.0) w.DistReadingsDone += 1;
                UpdateDistanceStatus(*rec, faceLeft, w.HighestDistSlot);
            });
            if (w.DistReadingsDone == rc.DistReadingCount) {
                run.OnUi([&] {
                    CheckDistanceReadings(run);
                    if (w.DistanceAccepted == 0) {
                        w.DistReadingsDone = 0;
                        w.ReadingList.clear();
                    }
                });
            }
            run.OnUi([&] {
                if (TgeneralSurvey* rec = run.TargetRecord(index)) {
                    rec->temperature = static_cast<float>(StrToFloatSafe(run.Ui().Text("Edit3")));
                    rec->pressure = static_cast<float>(StrToFloatSafe(run.Ui().Text("Edit8")));
                }
            });
        }

        if (dir || zen) {
            run.Status("测角度");
            struct TAngles {
                bool failed = false;
                double hz = 0.0;
                double v = 0.0;
            };
            const TAngles angles = run.OnUi([&] {
                TAngles a;
                const bool ok = d->MeasureAnglesOrAsk();
                a.failed = !ok && d->MeasureMode != 0;
                a.hz = d->GetHz();
                a.v = d->GetV();
                return a;
            });
            if (lost()) return;
            if (!angles.failed) {
                const double hz = angles.hz;
                const double v = angles.v;
                bool hzValid = dir ? IsAngle0To360(hz) : true;
                bool vValid = zen ? IsAngle0To360(v) && (faceLeft ? v <= 180.0 : v >= 180.0) : true;

                run.Status("角度检查");
                struct TFaceDiff {
                    double twoC = 0.0;
                    double indexError = 0.0;
                };
                const TFaceDiff diff = run.OnUi([&] {
                    TFaceDiff f;
                    IRunUi& ui = run.Ui();
                    if (dir) ui.SetCell(MeasGrid, MeasColDirection, row, AngleCellText(hz));
                    if (zen) ui.SetCell(MeasGrid, MeasColZenith, row, AngleCellText(v));
                    if (faceLeft) return f;
                    if (dir) f.twoC = TwoC(StrToFloatSafe(ui.Cell(MeasGrid, MeasColDirection, row - 1)), hz);
                    if (!ui.ColumnHidden(MeasGrid, MeasColDirection))
                        ui.SetCell(MeasGrid, MeasColFace, row, FloatToStrFmt(f.twoC, 12, 1));
                    if (zen) f.indexError = IndexError(StrToFloatSafe(ui.Cell(MeasGrid, MeasColZenith, row - 1)), v);
                    if (ui.ColumnHidden(MeasGrid, MeasColDirection) && !ui.ColumnHidden(MeasGrid, MeasColZenith))
                        ui.SetCell(MeasGrid, MeasColFace, row, FloatToStrFmt(f.indexError, 12, 1));
                    return f;
                });
                if (!faceLeft) {
                    const bool twoCOver = std::fabs(diff.twoC) / Rho > FaceLimitRad;
                    const bool indexOver = std::fabs(diff.indexError) / Rho > FaceLimitRad;
                    if (twoCOver || indexOver) {
                        run.Boundary();
                        if (run.ThreadDialogs().ask(WarningCaption, FaceDifferenceQuestion(twoCOver, indexOver),
                                                    DlgType::Warning, DlgYesNo) != DlgYes) {
                            hzValid = false;
                            vValid = false;
                        }
                    }
                }
                if (automatic && aimedFromLearning && (hzValid || vValid)) {
                    const bool hzFar = dir && std::fabs(AngleDiff(aimedHz, DmsToRad(hz))) > FaceLimitRad;
                    const bool vFar = zen && std::fabs(AngleDiff(aimedV, DmsToRad(v))) > FaceLimitRad;
                    if (hzFar || vFar) {
                        run.Boundary();
                        if (run.ThreadDialogs().ask(WarningCaption, LearnDifferenceQuestion(), DlgType::Warning,
                                                    DlgYesNo) != DlgYes) {
                            hzValid = false;
                            vValid = false;
                        }
                    }
                }
                if (hzValid && dir) w.DirReadingsDone += 1;
                if (vValid && zen) w.ZenReadingsDone += 1;

                const bool closing = rc.ClosureOn && index == rc.TargetCount;
                run.OnUi([&] {
                    if (TgeneralSurvey* rec = run.TargetRecord(index)) {
                        // A rejected or repeated reading of the face overwrites the earlier one.
                        if (dir && facts.nH > 0) StoreReading(*rec, faceOffset, hz);
                        if (zen && facts.nV > 0) StoreReading(*rec, faceOffset + facts.nH, v);
                    }
                    if (faceLeft && automatic && !closing && facts.learnRow > 0) {
                        // Only what was measured now refreshes the learned values.
                        if (dir && hzValid)
                            run.Ui().SetCell(LearnGrid, LearnColDirection, facts.learnRow, FloatToStrFmt(hz, 12, 4));
                        if (zen && vValid)
                            run.Ui().SetCell(LearnGrid, LearnColZenith, facts.learnRow, FloatToStrFmt(v, 12, 4));
                    }
                });
            }
        }
    }
}

}  // namespace rondavo
