#pragma once
// The simulated total station's protocol engine: one request in, the reply (or
// silence, or a closed line) out, from a scene. It needs no port, so tests can
// ask it directly; InstrumentSimulator puts it on a pseudo-terminal.
//
// GeoCOM (both families): "%R1Q,<rpc>:<params>" answered by
// "%R1P,0,0:<code>[,values]" CR LF. SET: queries "Ee", "Ea", "Ed", "Da", "De",
// "A" and DC1 answered by one line "<header> <fields>" CR LF; setters "/Da ",
// "/Dc ", "/De ", "/Df ", "/Dg " get no reply. Requests in the other family's
// language get no reply.
//
// Not thread-safe: one caller at a time (InstrumentSimulator holds a lock).

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/sim/sim_scene.h"

namespace sim {

// GeoCOM return codes the simulator gives.
inline constexpr int kRcOk = 0;
inline constexpr int kRcNotImplemented = 5;  // a procedure this family does not know
inline constexpr int kRcAnglesOnly = 1285;   // angles measured, no distance
inline constexpr int kRcDistanceError = 1292;
inline constexpr int kRcNoTarget = 8710;     // fine aiming / search found no prism
// SET: the leading field of a measurement that found no prism.
inline constexpr int kSetNoSignal = 1;

struct SimResponse {
    enum class Kind { Silence, Reply, Close };
    Kind kind = Kind::Silence;
    std::string bytes;  // what goes on the line (for Close: sent before closing)
    int delayMs = 0;    // time to wait before sending (real, or the simulator's pace)
};

// The request text without the LF before it and the CR LF after it.
std::string Unframe(std::string_view framed);

class SimEngine {
public:
    explicit SimEngine(Scene scene = {});

    // One request (framed or not); nowMs is a monotonic time in ms, used for the
    // time a distance takes.
    SimResponse Respond(std::string_view request, std::int64_t nowMs);

    // The instrument's current state; a test may change it between requests.
    Scene& scene() noexcept { return scene_; }
    const Scene& scene() const noexcept { return scene_; }

    // Every request received, unframed, in order (also those a fault swallowed).
    const std::vector<std::string>& requests() const noexcept { return requests_; }
    void ClearRequests() { requests_.clear(); }

    void AddFault(Fault fault) { scene_.faults.push_back(std::move(fault)); }
    void ClearFaults() { scene_.faults.clear(); }

    // The user turns the telescope by hand onto target i in the given face.
    void AimAt(std::size_t targetIndex, bool faceLeft);
    // The telescope is turned until it reads these (noise-free) values.
    void PointAt(double hzReading, double vReading);

    // Noise-free readings of the telescope now, and of target i in a face.
    double HzReading() const;
    double VReading() const;
    double TargetHzReading(std::size_t targetIndex, bool faceLeft) const;
    double TargetVReading(std::size_t targetIndex, bool faceLeft) const;

    // The target whose direction the line of sight is on (within beamRad), or -1.
    int TargetInBeam() const;

private:
    struct Answer {
        bool silent = false;     // a setter, or a language this family does not speak
        std::string line;        // the reply without CR LF
        int delayMs = 0;         // mechanical time
        std::string header;      // SET: the reply's header
        std::vector<std::string> fields;  // SET: the reply's fields
    };

    Answer GeoCom(std::string_view rpc, const std::vector<std::string>& params, std::int64_t nowMs);
    Answer Set(std::string_view request, std::int64_t nowMs);
    Answer GeoComReply(int code, const std::vector<std::string>& values = {}, int delayMs = 0) const;
    Answer SetReply(std::string header, std::vector<std::string> fields, int delayMs = 0) const;

    Fault* MatchFault(std::string_view key, std::string_view request);
    SimResponse ApplyFault(const Fault& fault, bool geocom, std::string_view key, const Answer& answer) const;

    void SetSight(double hzReading, double vReading);
    int Positioning(double hzReading, double vReading);  // returns the time it takes
    int FindTarget(double hzWindow, double vWindow) const;
    void StartDistance(std::int64_t nowMs);
    void ClearDistance() { distanceActive_ = false; }
    double Noise(double sigma);
    double MeasuredHz();
    double MeasuredV();
    // Slope distance when one is ready; 0 when none. waitMs: how long the
    // request may wait; delayMs gets the wait needed.
    double DistanceReady(std::int64_t nowMs, int waitMs, int& delayMs) const;
    void TargetCoordinates(double hz, double v, double d, double& north, double& east, double& height) const;

    Scene scene_;
    std::vector<std::string> requests_;
    std::mt19937 random_;

    bool distanceActive_ = false;
    int distanceTarget_ = -1;
    double distanceValue_ = 0.0;
    std::int64_t distanceReadyMs_ = 0;
};

}  // namespace sim
