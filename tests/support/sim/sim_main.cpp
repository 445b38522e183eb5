// instrument-sim: a simulated total station on a pseudo-terminal, for trying the
// program by hand. Prints the device path to use as the port and answers until
// stopped with Ctrl-C.
//
//   instrument-sim [tps1000|tps1200|set]

#include <csignal>
#include <cstdio>
#include <cstring>
#include <pthread.h>

#include "tests/support/sim/instrument_simulator.h"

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
            std::fprintf(stderr, "usage: %s [tps1000|tps1200|set]\n", argv[0]);
            return 2;
        }
    }

    // Block the stop signals before the peer's thread starts, so only sigwait sees them.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    const sim::Scene scene = sim::DefaultScene(family);
    sim::InstrumentSimulator station(scene);
    if (!station.ok()) {
        std::fprintf(stderr, "instrument-sim: cannot open a pseudo-terminal\n");
        return 1;
    }
    std::printf("%s\n", station.devicePath().c_str());
    std::fflush(stdout);
    std::fprintf(stderr, "instrument-sim: %s %s with %zu targets; Ctrl-C stops\n", scene.model.c_str(),
                 scene.serialNumber.c_str(), scene.targets.size());

    int signal = 0;
    sigwait(&stop, &signal);
    return 0;
}
