#pragma once
// Re-measure tasks written as sets in the task-list form: line 0 the header
// (direction, zenith and distance counts), then one line per target: name,
// content code, prism height (4 decimals) and prism number, joined by ','.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/value_types.h"
#include "records/observation_records.h"

// One set per task with more than one id, each target with content "100" and
// the header "<number of targets>,0,0". Ids outside the point list make no line;
// a task left with fewer than two lines makes no set. clearFirst empties the
// lists first. Returns the number of sets appended.
int MakeDirectionTasks(TarrList& taskLists, const std::vector<std::string>& points, bool clearFirst,
                       const twoarrayInt& tasks, const TstnSurveydata& data);

// One set per task (id, z, s): the header "0,z,s" and one target line with the
// content "0zs". Tasks of an id outside the point list make no set. Returns the
// number of sets appended.
int MakeZenithDistanceTasks(TarrList& taskLists, const std::vector<std::string>& points, bool clearFirst,
                            const twoarrayInt& tasks, const TstnSurveydata& data);

// Target height (value) and prism number (text) of the first record with that id
// in set setIndex, or with setIndex -1 in the last set that holds the target,
// whatever the set's status. Height 0 and empty text when there is none.
TstringFloat TargetHeightAndLabel(const TstnSurveydata& data, int setIndex, std::int32_t id);

// Position of the first record with that id in the set; -1 when none.
int TargetIndexInSet(const TstnSurveydata& data, int setIndex, std::int32_t id);
