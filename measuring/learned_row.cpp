/*
 * Decides which learning-grid row a target of the automatic mode may aim from. TLearnedNames
 * remembers each direction and zenith pair it has seen, together with the name its row carried
 * when first seen or when the run wrote it through Learned. AimRow compares the grid against that
 * memory and refuses a row whose name changed after its angles were learned. Names are compared
 * trimmed and upper case, and row 0 is the title row.
 */
#include "measuring/learned_row.h"

#include <algorithm>

#include "foundation/number_text.h"
#include "measuring/meas_grid.h"
#include "measuring/run_ui.h"

namespace rondavo {

using namespace ui_names;

namespace {

struct TRowValues {
    std::string name;  // upper case
    std::string direction;
    std::string zenith;
    bool learned() const { return !direction.empty() && !zenith.empty(); }
};

TRowValues RowValues(IRunUi& ui, int row)
{
    return {UpperAscii(Trim(ui.Cell(LearnGrid, LearnColName, row))), Trim(ui.Cell(LearnGrid, LearnColDirection, row)),
            Trim(ui.Cell(LearnGrid, LearnColZenith, row))};
}

}  // namespace

int FindLearnRow(IRunUi& ui, const std::string& name)
{
    const int rows = ui.RowCount(LearnGrid);
    // Starts at 1 to skip the title row; when names repeat, the first match wins.
    for (int r = 1; r < rows; ++r) {
        if (SameTextAscii(Trim(ui.Cell(LearnGrid, LearnColName, r)), name)) return r;
    }
    return -1;
}

int TLearnedNames::AimRow(IRunUi& ui, const std::string& name)
{
    const std::string wanted = UpperAscii(Trim(name));
    const auto sameValues = [](const TLearned& k, const TRowValues& v) {
        return k.direction == v.direction && k.zenith == v.zenith;
    };
    // Only entries known before this call are compared, so rows added during this pass are not
    // matched against each other.
    const std::size_t knownBefore = known_.size();
    bool renamedHere = false;
    const int rows = ui.RowCount(LearnGrid);
    for (int r = 1; r < rows; ++r) {
        const TRowValues v = RowValues(ui, r);
        if (v.direction.empty() && v.zenith.empty()) continue;
        // Taken anew for each row, since push_back below may move the vector's storage.
        const auto end = known_.begin() + static_cast<std::ptrdiff_t>(knownBefore);
        const bool seen = std::any_of(known_.begin(), end, [&](const TLearned& k) { return sameValues(k, v); });
        // A pair never seen before counts as learned under the name its row holds now.
        if (!seen) {
            known_.push_back({v.name, v.direction, v.zenith});
            continue;
        }
        const bool underThisName =
            std::any_of(known_.begin(), end, [&](const TLearned& k) { return k.name == v.name && sameValues(k, v); });
        // If angles learned for A now stand in a row renamed B, AimRow("B") returns -1 and the
        // target waits as one without a row.
        if (!underThisName && v.name == wanted) renamedHere = true;
    }
    if (renamedHere) return -1;
    const int row = FindLearnRow(ui, name);
    // A row missing either angle is no learned row.
    return row > 0 && RowValues(ui, row).learned() ? row : -1;
}

void TLearnedNames::Learned(IRunUi& ui, int row, const std::string& name)
{
    const TRowValues v = RowValues(ui, row);
    // Stored with the row's current angles, so a later AimRow finds this pair under name even if
    // the row's name is typed over afterwards.
    known_.push_back({UpperAscii(Trim(name)), v.direction, v.zenith});
}

}  // namespace rondavo
