#pragma once
// What the simulated total station is: a plain struct that a test fills in and
// hands to the simulator. The simulator keeps its own copy and changes it as the
// instrument would (telescope, face, ATR, orientation, station, atmosphere), so
// reading the simulator's scene back shows the instrument's state.
//
// Angles are radians, distances and heights metres, times milliseconds of real
// time (or of the test clock the simulator is paced with). Mechanical times and noise
// are 0 by default: a test's instrument answers at once and exactly.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/angles.h"

namespace sim {

enum class Family {
    Tps1000,  // GeoCOM, ATR through 9018/9019
    Tps1200,  // GeoCOM, ATR through 18005/18006
    Set,      // the SET command set, no motor
};

struct Target {
    std::string name;
    double hz = 0.0;             // direction as read in face left at orientation 0
    double v = Pi / 2.0;         // zenith angle as read in face left
    double slopeDistance = 0.0;  // 0: nothing reflects, angles only
};

enum class FaultKind {
    NoReply,    // the request is carried out, the reply never comes
    LateReply,  // the reply comes after delayMs
    CutReply,   // only the first keepBytes of the reply come (no CR LF unless terminate)
    Garbled,    // bytes (or a fixed garbage line) instead of the reply, with CR LF
    ErrorCode,  // the request fails with code; nothing is carried out
    ClosePort,  // the instrument closes the line on receiving the request
};

// One fault switch. It hits requests that match, after letting `skip` of them
// pass, `times` times (a negative count: every one from then on).
// match: empty for every request; a GeoCOM procedure number ("2108"); a SET
// command ("De", "Ee", "/De", "\x11"); or the start of the request text
// ("%R1Q,2008:1").
struct Fault {
    std::string match;
    FaultKind kind = FaultKind::NoReply;
    int times = 1;
    int skip = 0;
    int code = 0;             // ErrorCode
    bool keepValues = false;  // ErrorCode: the reply still carries its values (a warning)
    int delayMs = 0;          // LateReply
    int keepBytes = -1;       // CutReply: bytes sent; -1 for half the reply line
    bool terminate = false;   // CutReply: end the cut line with CR LF (a short reply)
    std::string bytes;        // Garbled: what is sent instead; empty for a fixed garbage line
};

// Makers for the usual switches; set skip on the result to let requests pass first.
Fault NoReplyTo(std::string match, int times = 1);
Fault LateReplyTo(std::string match, int delayMs, int times = 1);
Fault CutReplyTo(std::string match, int keepBytes = -1, bool terminate = false, int times = 1);
Fault GarbledReplyTo(std::string match, std::string bytes = {}, int times = 1);
Fault ErrorCodeFor(std::string match, int code, bool keepValues = false, int times = 1);
Fault CloseOn(std::string match);

struct Scene {
    Family family = Family::Tps1200;
    std::string model = "TS30";
    std::string serialNumber = "365021";

    // Station: north (x), east (y), height (z); heights of instrument and reflector.
    double stationNorth = 0.0;
    double stationEast = 0.0;
    double stationHeight = 0.0;
    double instrumentHeight = 0.0;
    double reflectorHeight = 0.0;

    std::vector<Target> targets;

    // Where the line of sight points, in the frame of the targets' directions
    // (so a face-right telescope on target t has sightHz t.hz and sightV t.v).
    double sightHz = 0.0;
    double sightV = Pi / 2.0;
    bool faceLeft = true;
    double orientation = 0.0;  // added to every Hz reading; set by SetOrientation

    bool atrOn = true;
    int edmMode = 1;
    int fineAdjustMode = 0;
    bool powerOn = true;

    // Mechanical times; 0 answers at once.
    int fullTurnTimeMs = 0;    // positioning takes this times the larger turn / 2pi
    int faceChangeTimeMs = 0;
    int fineAimTimeMs = 0;     // fine adjustment and search
    int distanceTimeMs = 0;    // from starting a distance to its value
    int replyDelayMs = 0;      // every reply

    // Observation errors. Noise is normal with these standard deviations, drawn
    // from a generator seeded with seed, so a scene repeats exactly.
    double angleNoiseArcSec = 0.0;
    double distanceNoiseMm = 0.0;
    std::uint32_t seed = 1;
    double collimationArcSec = 0.0;  // half the 2C: +c in face left, -c in face right
    double indexErrorArcSec = 0.0;   // added to both zenith readings

    // A target reflects the distance beam (and is seen by fine aiming without a
    // window) when the line of sight is within this of it in Hz and in V.
    double beamRad = 0.001;

    // The instrument's atmosphere; the wavelength is kept as the text it was set with.
    std::string wavelength = "0.658";
    double pressure = 1013.25;
    double dryTemperature = 20.0;
    double wetTemperature = 20.0;

    // The last stake-out point handed over (SET "/Dg", "/Df").
    std::string stakeoutName;
    double stakeoutX = 0.0, stakeoutY = 0.0, stakeoutZ = 0.0;

    std::vector<Fault> faults;
};

// A station with three targets around the horizon, real mechanical times and a
// little noise: what the standalone program serves.
Scene DefaultScene(Family family = Family::Tps1200);

// Convenience for tests: directions and zenith angles in d.mmss.
Target TargetDms(std::string name, double hzDms, double vDms, double slopeDistance);

}  // namespace sim
