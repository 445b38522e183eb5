/*
 * Cuts one station's block out of a network observation text and turns it into points. The block
 * is the station line plus the comma lines that follow it. Parsing gathers L, S and H per target
 * and fixes one orientation from the first target that has both a direction and a distance. It
 * then places the targets by polar coordinates from the station.
 */
#include "records/station_blocks.h"

#include <cmath>

#include "foundation/angles.h"
#include "foundation/field_split.h"
#include "foundation/number_text.h"
#include "records/line_text.h"

std::vector<std::string> ExtractStationBlock(const std::vector<std::string>& lines, const std::string& name) {
    std::vector<std::string> block;
    std::size_t i = 0;
    while (i < lines.size() && TrimBlanks(lines[i]) != name) ++i;
    if (i == lines.size()) return block;
    block.push_back(lines[i]);
    // The first line without a comma ends the block, so a blank line or the next station's name
    // line closes it.
    for (++i; i < lines.size() && lines[i].find(',') != std::string::npos; ++i) block.push_back(lines[i]);
    return block;
}

TKorviPoints ParseNetworkObservations(const std::vector<std::string>& block, coor_3 station, double azimuth) {
    TKorviPoints points;
    TKorviPoint st;
    // The block was found by its trimmed station line; the name carries no blanks.
    st.name = block.empty() ? std::string_view() : TrimBlanks(block[0]);
    st.X = station.x;
    st.Y = station.y;
    st.Z = station.z;
    st.code = 77;
    points.push_back(st);

    std::vector<std::string> names;
    std::vector<TstnTgtpoint> targets;
    for (std::size_t i = 1; i < block.size(); ++i) {
        if (IsBlankText(block[i])) continue;
        // Observation lines are comma lines: a target named with a blank ("P 1") is one field.
        const std::vector<std::string> f = SplitToList(TrimBlanks(block[i]), ',', 3);
        std::size_t k = 0;
        while (k < names.size() && !SameTextAscii(names[k], f[0])) ++k;
        if (k == names.size()) {
            names.push_back(f[0]);
            targets.emplace_back();
        }
        TstnTgtpoint& t = targets[k];
        if (f[1] == "L") {
            t.hasL = 1;
            t.L = DmsToRad(StrToFloatSafe(f[2]));
        } else if (f[1] == "S") {
            t.hasS = 1;
            t.S = StrToFloatSafe(f[2]);
        } else if (f[1] == "H") {
            t.hasH = 1;
            t.H = StrToFloatSafe(f[2]);
        }
    }

    double c = 0.0;
    for (const TstnTgtpoint& t : targets) {
        if (t.hasL && t.hasS) {
            // c turns the chosen target's direction onto the azimuth. Example: azimuth 0, L π/2
            // and S 10 from station (100, 200) give c = -π/2, and the target lands at X 110, Y
            // 200.
            if (azimuth >= 0.0) c = azimuth - t.L;
            break;
        }
    }
    for (std::size_t k = 0; k < targets.size(); ++k) {
        const TstnTgtpoint& t = targets[k];
        TKorviPoint p;
        p.name = names[k];
        if (t.hasL && t.hasS) {
            p.X = station.x + t.S * std::cos(t.L + c);
            p.Y = station.y + t.S * std::sin(t.L + c);
            p.code = 70;
        }
        if (t.hasH) {
            p.Z = station.z + t.H;
            // A target with all three values gets 70 + 7 = 77, the same code as the station.
            p.code = static_cast<std::uint8_t>(p.code + 7);
        }
        points.push_back(p);
    }
    return points;
}
