#pragma once
// What the station check unit hands back to the main window: the re-measure sets
// made in the check window, the station as checked and edited there, and the
// add-tasks switch. The main window owns one, gives it to every check window it
// creates and reads it after the modal window has closed.

#include <cstdint>

#include "foundation/value_types.h"
#include "records/observation_records.h"

struct TStationCheckState {
    TarrList CheckTaskList;            // re-measure sets in the task-list set form
    TstnSurveydata CheckStationData;   // the station parsed from the window's text, statuses as edited
    std::uint8_t AddToCurrentSet = 0;  // 1: the caller appends the sets to its task list
};

// Appends a copy of every set of CheckTaskList, in order, to taskList and empties
// CheckTaskList. Returns the number of sets appended.
int AppendCheckTaskSets(TStationCheckState& state, TarrList& taskList);
