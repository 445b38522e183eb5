#pragma once
// The start of every set of a run: the set's task lines become a new set record and the
// measuring grid (with the closing direction when the set is closed), and in the automatic
// mode the run pauses while a target of the set has no learned direction.

#include <string>

#include "measuring/learned_row.h"
#include "measuring/task_list.h"
#include "records/meas_limits.h"

namespace rondavo {

class TMeasRun;

// nDir of a set header: the leading digits of its first field (split at the first
// separator found); 0 when there are none.
int SetDirectionCount(const TTaskSet& set);

// The set is closed on its first direction: the closure check is on (byte 14), the set has
// more directions than the threshold (byte 13, which must be above 0), and a target line
// wants directions.
bool SetIsClosed(const TTaskSet& set, const TMeasLimits& limits);

// A digit of a content code as a count; a missing character or one that is not a digit is 0.
int ContentDigit(const std::string& content, int position);

// The 0-based index of the first target line that wants directions (the target a closed
// set closes on); -1 when none does.
int FirstDirectionTarget(const TTaskSet& set);

// The set's last target line is its closing direction: it names the target at
// closureTargetIndex, stands after it, and wants one direction only ("100").
bool TaskEndsWithClosing(const TTaskSet& set, int closureTargetIndex);

// UI thread: TaskList[CurrentSetIndex] into a new set record and the grid; sets ClosureOn,
// TargetCount and ClosureTargetIndex.
void LoadCurrentSetTask(TMeasRun& run);

// UI thread: PointsLearned; pauses the run and shows the learning page while a target of
// the set has no row in the learning grid with a learned direction and zenith angle
// (PointsMissingNotice).
void PreparePointLearning(TMeasRun& run);

}  // namespace rondavo
