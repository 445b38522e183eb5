#pragma once
// The simulated total station on a pseudo-terminal: open devicePath() as the port
// and the instrument answers from its scene, in the peer's thread. Thread-safe:
// a test may read and change the scene, aim the telescope and switch faults on
// while a driver talks to it.
//
//   sim::Scene scene;
//   scene.family = sim::Family::Tps1200;
//   scene.targets = {sim::TargetDms("P1", 10.0, 90.0, 100.0)};
//   sim::InstrumentSimulator station(scene);
//   ... open station.devicePath() ...
//   station.AddFault(sim::NoReplyTo("2108"));
//   EXPECT_EQ(station.requests(), (std::vector<std::string>{"%R1Q,2008:3,1", ...}));
//
// Mechanical times and fault delays are real time (see test_clocks.h), or time on the
// test clock the simulator is paced with.

#include <cstddef>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/sim/pty_peer.h"
#include "tests/support/sim/sim_engine.h"

namespace sim {

struct LoggedRequest {
    std::string text;  // unframed
    double time = 0;   // of the time source when it arrived
};

class InstrumentSimulator {
public:
    explicit InstrumentSimulator(Scene scene = {});
    ~InstrumentSimulator();
    InstrumentSimulator(const InstrumentSimulator&) = delete;
    InstrumentSimulator& operator=(const InstrumentSimulator&) = delete;

    bool ok() const { return peer_.ok(); }
    const std::string& devicePath() const { return peer_.slavePath(); }

    // The instrument's state now (a copy), and changing it.
    Scene scene() const;
    void Update(const std::function<void(Scene&)>& change);
    // Anything else on the engine, under the simulator's lock.
    void WithEngine(const std::function<void(SimEngine&)>& use);

    void AddFault(Fault fault);
    void ClearFaults();
    void AimAt(std::size_t targetIndex, bool faceLeft);
    void PointAt(double hzReading, double vReading);
    double TargetHzReading(std::size_t targetIndex, bool faceLeft) const;
    double TargetVReading(std::size_t targetIndex, bool faceLeft) const;

    // Every request received, unframed, in order.
    std::vector<std::string> requests() const;
    std::vector<LoggedRequest> log() const;
    void ClearRequests();
    // Waits (real time) until at least n requests are logged; false on time-out. A
    // setter gets no reply, so the driver may be done before its request is logged.
    bool WaitForRequests(std::size_t n, int timeoutMs) const;
    // Stamps logged requests with this clock (for example the driver's test clock's
    // monotonicMs); real milliseconds when none is set.
    void SetTimeSource(std::function<double()> source);
    // Keeps time with a test clock (see reply_pace.h): mechanical times and fault delays
    // pass on it, and it is told whenever a reply is kept back. Set it before the first
    // request, and let it outlive the simulator.
    void PaceWith(ReplyPace* pace);

    // Holds the answers: from now on every request is logged as it comes, and its answer
    // waits until ReleaseReplies (or until the simulator goes). A driver then waits on the
    // line for as long as the test needs, however fast or slow the machine: the test acts
    // while the caller is surely inside that request.
    void HoldReplies();
    void ReleaseReplies();
    // A request is being held now.
    bool ReplyHeld() const;

    // Closes the line now (the port sees a hang-up).
    void CloseLine() { peer_.close(); }
    PtyPeer& peer() { return peer_; }

private:
    PeerAction Answer(const std::string& request);

    mutable std::mutex mutex_;
    mutable std::condition_variable logged_;
    std::condition_variable released_;
    bool holding_ = false;
    bool going_ = false;  // the destructor lets every held answer go
    int held_ = 0;        // requests waiting for their answer
    SimEngine engine_;
    std::vector<LoggedRequest> log_;
    std::function<double()> timeSource_;
    ReplyPace* pace_ = nullptr;
    PtyPeer peer_;  // last: its thread stops before the engine goes
};

}  // namespace sim
