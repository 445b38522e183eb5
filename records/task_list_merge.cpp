#include "records/task_list_merge.h"

#include <cstddef>
#include <map>
#include <string>

#include "foundation/field_split.h"
#include "foundation/number_text.h"
#include "records/observation_records.h"

namespace {

// Task lines are comma lines: a name with a blank stays whole.
std::vector<std::string> Fields(const std::string& line, int minCount)
{
    return SplitToList(line, FieldSep, minCount);
}

}  // namespace

TarrList MergeTaskLists(TarrList& directionLists, const TarrList& zenithDistanceLists)
{
    if (directionLists.empty())
        return zenithDistanceLists;
    if (zenithDistanceLists.empty())
        return directionLists;

    // Per target name, the first direction set still open to it.
    std::map<std::string, std::size_t> start;
    TarrList rest;
    for (const std::vector<std::string>& b : zenithDistanceLists) {
        bool merged = false;
        if (b.size() > 1) {
            const std::string name = Fields(b[1], 4)[0];
            // operator[] gives 0 the first time a name is met; after a merge it points past the A
            // set used.
            std::size_t& from = start[name];
            for (std::size_t j = from; j < directionLists.size() && !merged; ++j) {
                std::vector<std::string>& a = directionLists[j];
                for (std::size_t line = 1; line < a.size(); ++line) {
                    const std::vector<std::string> f = Fields(a[line], 4);
                    if (f[0] != name)
                        continue;
                    // Fields beyond 3 of the target line are dropped.
                    a[line] = f[0] + FieldSep + "111" + FieldSep + f[2] + FieldSep + f[3];
                    const std::vector<std::string> h = Fields(a[0], 3);
                    // Example: a header whose fields 1 and 2 are 2 and 1 gets 3 and 2.
                    a[0] = h[0] + FieldSep + IntText(LeadingInt(h[1]) + 1) + FieldSep + IntText(LeadingInt(h[2]) + 1);
                    from = j + 1;
                    merged = true;
                    break;
                }
            }
        }
        // A B set with only a header is never merged but is still appended; one with an empty
        // first line is dropped.
        if (!merged && !b.empty() && !b[0].empty())
            rest.push_back(b);
    }
    TarrList result = directionLists;
    result.insert(result.end(), rest.begin(), rest.end());
    return result;
}
