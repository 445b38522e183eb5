/*
 * Moves every re-measure set from the check state into a caller's task list and empties the
 * state's list.
 */
#include "records/station_check_state.h"

int AppendCheckTaskSets(TStationCheckState& state, TarrList& taskList)
{
    const int n = static_cast<int>(state.CheckTaskList.size());
    for (const std::vector<std::string>& set : state.CheckTaskList)
        taskList.push_back(set);
    state.CheckTaskList.clear();
    return n;
}
