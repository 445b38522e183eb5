/*
 * Turns selected re-measure ids into task sets of text lines appended to a task list. Each target
 * line is built from the point list and from the height and prism number found in the station's
 * sets. Direction tasks put several targets in one set under a header that counts them. Zenith and
 * distance tasks put one target in a set whose header and content carry the requested repetitions.
 */
#include "records/remeasure_tasks.h"

#include <cstddef>

#include "foundation/number_text.h"

namespace {

// Ids index the point list directly, so 0 and ids at or past its end name no target.
bool IsTargetId(const std::vector<std::string>& points, std::int32_t id)
{
    return id >= 1 && static_cast<std::size_t>(id) < points.size();
}

std::string TargetLine(const std::vector<std::string>& points, std::int32_t id, const std::string& content,
                       const TstnSurveydata& data)
{
    const TstringFloat hl = TargetHeightAndLabel(data, -1, id);
    return points[static_cast<std::size_t>(id)] + FieldSep + content + FieldSep + FloatToStrFmt(hl.value, 4)
           + FieldSep + hl.text;
}

}  // namespace

int MakeDirectionTasks(TarrList& taskLists, const std::vector<std::string>& points, bool clearFirst,
                       const twoarrayInt& tasks, const TstnSurveydata& data)
{
    if (clearFirst)
        taskLists.clear();
    const std::size_t before = taskLists.size();
    for (const oneArrayInt& task : tasks) {
        if (task.size() < 2)
            continue;
        std::vector<std::string> lines;
        for (std::int32_t id : task)
            if (IsTargetId(points, id))
                lines.push_back(TargetLine(points, id, "100", data));
        if (lines.size() < 2)
            continue;
        // The header is added after the lines are counted, so it counts targets only: task {3, 5,
        // 9} with 9 outside the point list gives "2,0,0" and two target lines.
        lines.insert(lines.begin(), IntText(static_cast<int>(lines.size())) + ",0,0");
        taskLists.push_back(std::move(lines));
    }
    // Counted from the size before appending, so the result is right whether or not the list was
    // cleared.
    return static_cast<int>(taskLists.size() - before);
}

int MakeZenithDistanceTasks(TarrList& taskLists, const std::vector<std::string>& points, bool clearFirst,
                            const twoarrayInt& tasks, const TstnSurveydata& data)
{
    if (clearFirst)
        taskLists.clear();
    const std::size_t before = taskLists.size();
    for (const oneArrayInt& task : tasks) {
        if (task.empty() || !IsTargetId(points, task[0]))
            continue;
        // Missing repetition counts become 0: task {4, 1} gives the header "0,1,0" and the content
        // "010".
        const std::string z = IntText(task.size() > 1 ? task[1] : 0);
        const std::string s = IntText(task.size() > 2 ? task[2] : 0);
        // The first separator is wrapped in a std::string because "0" plus a char would be pointer
        // arithmetic on the literal.
        taskLists.push_back({"0" + std::string(1, FieldSep) + z + FieldSep + s,
                             TargetLine(points, task[0], "0" + z + s, data)});
    }
    return static_cast<int>(taskLists.size() - before);
}

TstringFloat TargetHeightAndLabel(const TstnSurveydata& data, int setIndex, std::int32_t id)
{
    auto fromSet = [&](const Tgeneral1Set& set, TstringFloat& out) {
        for (const TgeneralSurvey& r : set.targets)
            if (r.id == id) {
                out.value = TargetHeightOf(r);
                out.text = r.prismLabel.str();
                return true;
            }
        return false;
    };
    TstringFloat out;
    if (setIndex >= 0) {
        if (static_cast<std::size_t>(setIndex) < data.size())
            fromSet(data[static_cast<std::size_t>(setIndex)], out);
        return out;
    }
    // k-- > 0 walks from the last set to the first and stops cleanly on an empty station, where
    // size() - 1 would wrap.
    for (std::size_t k = data.size(); k-- > 0;)
        if (fromSet(data[k], out))
            break;
    return out;
}

int TargetIndexInSet(const TstnSurveydata& data, int setIndex, std::int32_t id)
{
    if (setIndex < 0 || static_cast<std::size_t>(setIndex) >= data.size())
        return -1;
    const std::vector<TgeneralSurvey>& targets = data[static_cast<std::size_t>(setIndex)].targets;
    for (std::size_t i = 0; i < targets.size(); ++i)
        if (targets[i].id == id)
            return static_cast<int>(i);
    return -1;
}
