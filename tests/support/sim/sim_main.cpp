// instrument-sim: a simulated total station on a pseudo-terminal, for trying the
// program by hand. Prints the device path to use as the port and answers until
// stopped with Ctrl-C. Lines on standard input turn the telescope by hand, as the
// user does when the program asks to aim at a target:
//
//   instrument-sim [tps1000|tps1200|set]
//   aim P2 right        (face left when the face is left out)
//   move P2 30          (the target itself moves: 30" in direction, an optional second
//                        number in zenith angle; typed between two sets, the run's
//                        between-set check sees it)

#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "tests/support/sim/instrument_simulator.h"
#include "tests/support/sim/target_move.h"

int main(int argc, char** argv)
{
    sim::Family family = sim::Family::Tps1200;
    if (argc > 1) {
        if (std::strcmp(argv[1], "tps1000") == 0) {
            family = sim::Family::Tps1000;
        } else if (std::strcmp(argv[1], "tps1200") == 0) {
            family = sim::Family::Tps1200;
        } else if (std::strcmp(argv[1], "set") == 0) {
            family = sim::Family::Set;
        } else {
            std::fprintf(stderr,
                         "usage: %s [tps1000|tps1200|set]\n"
                         "standard input: aim NAME [left|right]; move NAME SECONDS [ZENITH_SECONDS]\n",
                         argv[0]);
            return 2;
        }
    }

    const sim::Scene scene = sim::DefaultScene(family);
    sim::InstrumentSimulator station(scene);
    if (!station.ok()) {
        std::fprintf(stderr, "instrument-sim: cannot open a pseudo-terminal\n");
        return 1;
    }
    std::printf("%s\n", station.devicePath().c_str());
    std::fflush(stdout);
    std::string names;
    for (const sim::Target& t : scene.targets)
        names += " " + t.name;
    std::fprintf(stderr,
                 "instrument-sim: %s %s, targets%s; \"aim NAME [left|right]\" turns the telescope, "
                 "\"move NAME SECONDS [ZENITH_SECONDS]\" moves a target, Ctrl-C stops\n",
                 scene.model.c_str(), scene.serialNumber.c_str(), names.c_str());

    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string word, name, face;
        in >> word >> name >> face;
        sim::MoveCommand move;
        if (sim::ParseMoveCommand(line, move)) {
            if (sim::MoveTarget(station, move.name, move.hzArcSec, move.vArcSec))
                std::fprintf(stderr, "instrument-sim: moved %s by %g\" in direction, %g\" in zenith\n",
                             move.name.c_str(), move.hzArcSec, move.vArcSec);
            else
                std::fprintf(stderr, "instrument-sim: no target %s\n", move.name.c_str());
            continue;
        }
        if (word != "aim")
            continue;
        std::size_t k = 0;
        while (k < scene.targets.size() && scene.targets[k].name != name)
            ++k;
        if (k == scene.targets.size()) {
            std::fprintf(stderr, "instrument-sim: no target %s\n", name.c_str());
            continue;
        }
        station.AimAt(k, face != "right");
        std::fprintf(stderr, "instrument-sim: aimed at %s in face %s\n", name.c_str(),
                     face != "right" ? "left" : "right");
    }
    // No more input (started in the background): serve until a signal ends the process.
    for (;;)
        pause();
}
