#pragma once
// Measuring one target of the current set in the current face: the first aim from the
// learned direction (automatic mode), fine aiming or the prompt to aim by hand, the
// distances with their spread check, the angles with their checks against the other face
// and against the learned direction, and storing them in the target's record.

#include <optional>
#include <string>
#include <vector>

#include "records/observation_records.h"

namespace rondavo {

class IRunUi;
class TMeasRun;

// Search window when no distance is learned: 60 arcseconds.
inline constexpr double DefaultSearchWindow = 0.0002908882086657216;
// The 2C, the index error and the difference from the learned direction must not exceed it.
inline constexpr double FaceLimitRad = 60.0 / 206265.0;

struct TSearchWindows {
    double hz = DefaultSearchWindow;
    double v = DefaultSearchWindow;
};
// From the prism spacing (m) and the learned horizontal distance and height difference.
TSearchWindows SearchWindows(double prismSpacing, double horizDistance, double heightDiff);

// The direction (radians) and zenith angle (radians) to turn to for a learned direction
// and zenith angle in d.mmss in the given face.
double AimedDirection(double learnedHzDms, bool faceLeft);
double AimedZenith(double learnedVDms, bool faceLeft);

// "正镜 测量 方向值 天顶距 距离" CR "照准 P3 点后按 OK !"
std::string ManualAimText(bool faceLeft, bool directions, bool zenith, bool distances,
                          const std::string& name);

// An angle for the grid: 5 decimals, one or two blanks before values below 100 and 10.
std::string AngleCellText(double dms);

// The question when the faces disagree: "方向值" and/or "天顶距" + "正倒镜测量差异太大!" ...
std::string FaceDifferenceQuestion(bool twoCOver, bool indexErrorOver);
// The run's notices when the instrument did not turn to, or did not finish aiming at, a target.
std::string TurnFailedNotice(const std::string& name);
std::string FineAimFailedNotice(const std::string& name);
// An angle reading the instrument refused AngleRefusalLimit times in a row; code is its answer.
inline constexpr int AngleRefusalLimit = 3;
std::string AnglesRefusedNotice(const std::string& name, int code);
// Target recognition switched off for a target aimed by hand did not come back on.
std::string RecognitionFailedNotice();
// The question when a reading is too far from the learned direction.
std::string LearnDifferenceQuestion();
inline constexpr char DistanceQuestion[] = "距离读数超限！重测请按【重试】,否则按【忽略】：";
// A typed distance that is no number is read as 0; the question says what was wrong.
inline constexpr char DistanceNotNumberQuestion[] = "距离读数不是数字！重测请按【重试】,否则按【忽略】：";
// The instrument aiming by itself measures the distances of a face again without asking, up
// to this many failed spread checks in a row; then the question below is asked.
inline constexpr int AutoDistanceAttempts = 3;
// "距离读数连续3次超限！重测请按【重试】,否则按【忽略】："
std::string DistanceRepeatQuestion(int failures);
inline constexpr char WarningCaption[] = "警告";

// The spread check of a target's distance readings (texts of ReadingList, every reading
// of the call counts): more than one wanted, largest minus smallest in mm within the
// limit; one wanted, the first reading is not 0; none wanted, true.
bool DistanceReadingsWithin(const std::vector<std::string>& readings, int wanted, int limitMm);

// Typed readings: the mean of a face's distance readings in the record that are above 0 (a
// 0 is no distance); none when the face has none.
std::optional<double> FaceDistanceMean(const TgeneralSurvey& rec, bool faceLeft);
// The faces' mean distances (m) differ by no more than limitMm.
bool FaceDistancesWithin(double left, double right, int limitMm);
// "正倒镜距离差异超限！正镜1000.0000m，倒镜120.4567m" CR LF "重测请按【重试】,否则按【忽略】："
std::string FaceDistanceQuestion(double left, double right);

// ---- steps

// UI thread: Label30 "set/sets", Label1 the face, Label31 the target, and the caption.
void ShowTargetProgress(TMeasRun& run);
// UI thread: beeps and asks the user to aim at the target by hand.
void PromptManualAim(TMeasRun& run, bool directions, bool zenith, bool distances);
// UI thread: Work.DistanceAccepted from the spread of the readings: a question unless the
// instrument aimed by itself, and then at its AutoDistanceAttempts-th failure in a row. A
// typed reading that was no number asks DistanceNotNumberQuestion.
void CheckDistanceReadings(TMeasRun& run);

// Measuring thread: the current target (Control().CurrentTargetIndex) in the current face.
// Returns when every wanted reading is stored, or early when RunState asks for it.
void MeasureTarget(TMeasRun& run, bool handAiming);

}  // namespace rondavo
