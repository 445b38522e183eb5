#pragma once
// Moving a target of the scene, as a prism knocked or a mark disturbed between two sets:
// every later reading of it, in both faces, comes from the new place. A test calls it at
// the moment it chooses; the standalone program takes it as a line on standard input:
//
//   move P2 30          P2's direction 30" further (clockwise)
//   move P2 -30 5       30" back, and its zenith angle 5" more

#include <string>

namespace sim {

struct Scene;
class InstrumentSimulator;

// Turns the target named name (exactly) by hzArcSec in direction and vArcSec in zenith
// angle; false, with nothing changed, when the scene has no such target.
bool MoveTarget(Scene& scene, const std::string& name, double hzArcSec, double vArcSec = 0.0);
bool MoveTarget(InstrumentSimulator& station, const std::string& name, double hzArcSec, double vArcSec = 0.0);

// A "move NAME SECONDS [ZENITH_SECONDS]" line: false when the line is not one.
struct MoveCommand {
    std::string name;
    double hzArcSec = 0.0;
    double vArcSec = 0.0;
};
bool ParseMoveCommand(const std::string& line, MoveCommand& command);

}  // namespace sim
