/*
 * Both filters start at the first line that is non-blank and holds no comma, taken as the first
 * station line. The plane filter copies the lines, dropping those whose second field reads H. The
 * height filter gathers each target's S and H values within a station block. It writes them out
 * when the next station line or the end of the text closes the block.
 */
#include "records/network_filters.h"

#include "foundation/field_split.h"
#include "foundation/number_text.h"
#include "records/line_text.h"

namespace {

// Index of the first line that is not blank and holds no comma; the size of
// the text when there is none.
std::size_t FirstStationLine(const std::vector<std::string>& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsBlankText(text[i]) && text[i].find(',') == std::string::npos) return i;
    }
    return text.size();
}

struct HeightTarget {
    std::string name;
    double heightDiff = 0.0;
    double distanceKm = 0.0;
};

void WriteBlock(const std::string& station, const std::vector<HeightTarget>& targets,
                std::vector<std::string>& out) {
    for (const HeightTarget& t : targets) {
        out.push_back(station + "," + t.name + "," + FloatToStrFmt(t.heightDiff, 5) + "," +
                      FloatToStrFmt(t.distanceKm, 3));
    }
}

}  // namespace

std::vector<std::string> ReadPlaneObservations(const std::vector<std::string>& text) {
    const std::size_t first = FirstStationLine(text);
    // Every line before the first station line is copied unchanged.
    std::vector<std::string> out(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(first));
    for (std::size_t i = first; i < text.size(); ++i) {
        // Comma fields: a name with a blank ("P 1", a station "STN H") stays one field.
        const std::vector<std::string> f = SplitToList(text[i], ',', 2);
        // Station lines and every other kind are kept; only H lines, in either case, are dropped.
        if (UpperAscii(f[1]) == "H") continue;
        out.push_back(text[i]);
    }
    return out;
}

std::vector<std::string> ReadHeightObservations(const std::vector<std::string>& text) {
    std::vector<std::string> out;
    std::string station;
    std::vector<HeightTarget> targets;
    for (std::size_t i = FirstStationLine(text); i < text.size(); ++i) {
        if (IsBlankText(text[i])) continue;
        const std::vector<std::string> f = SplitToList(text[i], ',', 3);
        // An empty second field starts a new block, so the previous one is written first. At the
        // first station line no targets have been gathered yet, so nothing is written.
        if (f[1].empty()) {
            WriteBlock(station, targets, out);
            targets.clear();
            station = f[0];
            continue;
        }
        const std::string kind = UpperAscii(f[1]);
        if (kind != "S" && kind != "H") continue;
        std::size_t k = 0;
        while (k < targets.size() && !SameTextAscii(targets[k].name, f[0])) ++k;
        if (k == targets.size()) targets.push_back(HeightTarget{f[0]});
        if (kind == "S") {
            // The value is divided by 1000: 1234.5 gives 1.2345, which is then written with 3
            // decimals.
            targets[k].distanceKm = StrToFloatSafe(f[2]) / 1000.0;
        } else {
            targets[k].heightDiff = StrToFloatSafe(f[2]);
        }
    }
    // The last block has no station line after it to close it, so it is written here.
    WriteBlock(station, targets, out);
    return out;
}
