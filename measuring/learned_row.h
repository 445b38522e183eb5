#pragma once
// The learning grid's row that a target of the automatic mode aims from. The grid's names
// take typing at any time, also while the run goes on; its directions and zenith angles
// come only from learning and from the run. A row renamed during the run still holds the
// direction of the target it was learned for: the instrument would aim at that target and
// store its readings under the new name. Such a row is no learned row, and the target it
// now names pauses the run as a target without a row does.

#include <string>
#include <vector>

namespace rondavo {

class IRunUi;

inline constexpr char PointsMissingNotice[] = "还有点不能找到目标，请\"点学习\"";

// The learning grid's row (1-based) whose trimmed name is name, ignoring case; -1 when none.
int FindLearnRow(IRunUi& ui, const std::string& name);

// Which name each direction of the learning grid was learned under, as far as the run has
// seen the grid. UI thread only; a new run starts with a new one.
class TLearnedNames {
public:
    // The row a target of this name aims from: FindLearnRow's, when it holds a direction and
    // a zenith angle and no row of this name holds a direction learned under another name;
    // -1 otherwise. A direction seen for the first time counts as learned under the name
    // its row carries now.
    int AimRow(IRunUi& ui, const std::string& name);
    // The run has just written the direction and zenith angle of row, measured at the
    // target name.
    void Learned(IRunUi& ui, int row, const std::string& name);

private:
    struct TLearned {
        std::string name;  // upper case
        std::string direction;
        std::string zenith;
    };
    std::vector<TLearned> known_;
};

}  // namespace rondavo
