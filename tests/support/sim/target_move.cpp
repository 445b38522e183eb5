/*
 * Moves a named target of a simulated scene by offsets in arc seconds, either on a Scene directly
 * or through the simulator's Update callback, and parses the "move" line the standalone program
 * reads. Parsing splits on whitespace in the classic locale, so a decimal point is always '.', and
 * fills the caller's command only after every field has parsed.
 */
#include "tests/support/sim/target_move.h"

#include <sstream>
#include <vector>

#include "foundation/angles.h"
#include "tests/support/sim/instrument_simulator.h"

namespace sim {

bool MoveTarget(Scene& scene, const std::string& name, double hzArcSec, double vArcSec)
{
    // Only the first target whose name matches exactly is moved; any later one with the same name
    // stays where it is.
    for (Target& t : scene.targets) {
        if (t.name != name) continue;
        t.hz = Normalize2Pi(t.hz + hzArcSec / Rho);
        t.v += vArcSec / Rho;
        return true;
    }
    return false;
}

bool MoveTarget(InstrumentSimulator& station, const std::string& name, double hzArcSec, double vArcSec)
{
    bool moved = false;
    station.Update([&](Scene& s) { moved = MoveTarget(s, name, hzArcSec, vArcSec); });
    return moved;
}

bool ParseMoveCommand(const std::string& line, MoveCommand& command)
{
    std::istringstream in(line);
    in.imbue(std::locale::classic());
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    // A line of "move P2" alone, or one with a fifth word, is rejected.
    if (words.size() < 3 || words.size() > 4 || words[0] != "move") return false;
    MoveCommand c;
    c.name = words[1];
    const auto number = [](const std::string& text, double& value) {
        std::istringstream n(text);
        n.imbue(std::locale::classic());
        // The check for the end of the text rejects trailing characters, so "30x" fails while "30"
        // parses.
        return static_cast<bool>(n >> value) && n.peek() == std::char_traits<char>::eof();
    };
    if (!number(words[2], c.hzArcSec)) return false;
    if (words.size() == 4 && !number(words[3], c.vArcSec)) return false;
    // On any failure above, the caller's command is left as it was.
    command = c;
    return true;
}

}  // namespace sim
