/*
 * Simulates the instrument side of two text protocols. Respond unframes a request and tells a
 * GeoCom request (the %R1Q, prefix) from a SET one. It matches the request against the scene's
 * faults, carries it out on the scene through GeoCom or Set, and turns the resulting Answer into a
 * SimResponse with bytes and a delay. The telescope keeps its true line of sight in sightHz,
 * sightV and the face. Readings are derived from that with orientation, collimation and index
 * error, and measurements add seeded Gaussian noise. A distance started at one time becomes ready
 * distanceTimeMs later on the caller's clock.
 */
#include "tests/support/sim/sim_engine.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/field_split.h"
#include "foundation/number_text.h"

namespace sim {

namespace {

constexpr char kDc1 = '\x11';
constexpr std::string_view kGeoComRequest = "%R1Q,";
constexpr std::string_view kGeoComReply = "%R1P,0,0:";
constexpr std::string_view kGarbage = "?#~garbled~#?";

// Every arc-second setting (collimation, index error, angle noise) goes through this before it is
// added to an angle in radians.
double ArcSec(double seconds) { return seconds / Rho; }

std::string Rad(double x) { return FloatToStrFmt(x, 12, 10); }
std::string Metres(double x) { return FloatToStrFmt(x, 12, 6); }
std::string Short(double x) { return FloatToStrFmt(x, 0, 0); }
std::string Dms(double rad) { return FloatToStrFmt(RadToDms(rad), 12, 4); }
std::string Fixed4(double x) { return FloatToStrFmt(x, 12, 4); }

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

// A missing parameter reads as 0, so a short request still runs with zero values.
double Param(const std::vector<std::string>& params, std::size_t i) {
    return i < params.size() ? StrToFloatSafe(params[i]) : 0.0;
}

}  // namespace

// Only CR and LF at the two ends are stripped, so "\n%R1Q,5003:\r\n" becomes "%R1Q,5003:" and any
// inside stay.
std::string Unframe(std::string_view framed) {
    std::size_t b = 0;
    std::size_t e = framed.size();
    while (b < e && (framed[b] == '\n' || framed[b] == '\r')) ++b;
    while (e > b && (framed[e - 1] == '\n' || framed[e - 1] == '\r')) --e;
    return std::string(framed.substr(b, e - b));
}

// Each family gets its own model and serial number, and the SET family starts with atrOn false.
// The station, the three targets, the timings, the noise and the seed are the same for all.
Scene DefaultScene(Family family) {
    Scene s;
    s.family = family;
    switch (family) {
        case Family::Tps1000: s.model = "TCA2003"; s.serialNumber = "439112"; break;
        case Family::Tps1200: s.model = "TS30"; s.serialNumber = "365021"; break;
        case Family::Set: s.model = "SET2C"; s.serialNumber = "D20417"; s.atrOn = false; break;
    }
    s.stationNorth = 1000.0;
    s.stationEast = 500.0;
    s.stationHeight = 50.0;
    s.instrumentHeight = 1.5;
    s.reflectorHeight = 1.6;
    s.targets = {
        TargetDms("P1", 0.0130, 89.5512, 152.3471),
        TargetDms("P2", 95.2714, 91.0247, 318.0562),
        TargetDms("P3", 221.4805, 88.3039, 87.9134),
    };
    s.fullTurnTimeMs = 4000;
    s.faceChangeTimeMs = 2500;
    s.fineAimTimeMs = 800;
    s.distanceTimeMs = 1500;
    s.replyDelayMs = 20;
    s.angleNoiseArcSec = 0.5;
    s.distanceNoiseMm = 0.6;
    s.seed = 2024;
    return s;
}

// hz and v are converted from the DMS form through DmsToRad. The slope distance is taken as given.
Target TargetDms(std::string name, double hzDms, double vDms, double slopeDistance) {
    return Target{std::move(name), DmsToRad(hzDms), DmsToRad(vDms), slopeDistance};
}

// MatchFault counts down a positive times and passes over a fault at zero. A negative times is
// never counted down, so the fault fires on every match.
Fault NoReplyTo(std::string match, int times) {
    Fault f;
    f.match = std::move(match);
    f.kind = FaultKind::NoReply;
    f.times = times;
    return f;
}

Fault LateReplyTo(std::string match, int delayMs, int times) {
    Fault f = NoReplyTo(std::move(match), times);
    f.kind = FaultKind::LateReply;
    f.delayMs = delayMs;
    return f;
}

// A keepBytes below zero keeps half of the reply line (see ApplyFault). terminate adds CR LF after
// the cut bytes.
Fault CutReplyTo(std::string match, int keepBytes, bool terminate, int times) {
    Fault f = NoReplyTo(std::move(match), times);
    f.kind = FaultKind::CutReply;
    f.keepBytes = keepBytes;
    f.terminate = terminate;
    return f;
}

// Empty bytes send kGarbage instead.
Fault GarbledReplyTo(std::string match, std::string bytes, int times) {
    Fault f = NoReplyTo(std::move(match), times);
    f.kind = FaultKind::Garbled;
    f.bytes = std::move(bytes);
    return f;
}

// keepValues keeps the answer's fields behind the error code; otherwise the reply carries the code
// alone.
Fault ErrorCodeFor(std::string match, int code, bool keepValues, int times) {
    Fault f = NoReplyTo(std::move(match), times);
    f.kind = FaultKind::ErrorCode;
    f.code = code;
    f.keepValues = keepValues;
    return f;
}

// Fires once only.
Fault CloseOn(std::string match) {
    Fault f = NoReplyTo(std::move(match), 1);
    f.kind = FaultKind::ClosePort;
    return f;
}

SimEngine::SimEngine(Scene scene) : scene_(std::move(scene)), random_(scene_.seed) {}

// ---- telescope -------------------------------------------------------------------

double SimEngine::HzReading() const {
    // Face left reads sight + c and face right reads sight + π − c. Both are then turned by the
    // orientation and wrapped with Normalize2Pi.
    const double c = ArcSec(scene_.collimationArcSec);
    const double hz = scene_.faceLeft ? scene_.sightHz + c : scene_.sightHz + Pi - c;
    return Normalize2Pi(hz + scene_.orientation);
}

double SimEngine::VReading() const {
    const double i = ArcSec(scene_.indexErrorArcSec);
    // Face right reads 2π − sightV. The index error adds on both faces and the result is not
    // wrapped. For example, sightV 1.5 reads 1.5 + i on face left and about 4.783 + i on face
    // right.
    return scene_.faceLeft ? scene_.sightV + i : TwoPi - scene_.sightV + i;
}

// Same formula as HzReading, but for a target, without moving the sight; the test uses it to know
// what a correct reading is.
double SimEngine::TargetHzReading(std::size_t k, bool faceLeft) const {
    const double c = ArcSec(scene_.collimationArcSec);
    const Target& t = scene_.targets.at(k);
    return Normalize2Pi((faceLeft ? t.hz + c : t.hz + Pi - c) + scene_.orientation);
}

double SimEngine::TargetVReading(std::size_t k, bool faceLeft) const {
    const double i = ArcSec(scene_.indexErrorArcSec);
    const Target& t = scene_.targets.at(k);
    return faceLeft ? t.v + i : TwoPi - t.v + i;
}

// This inverts the reading formulas. The face follows from the corrected vertical reading: a value
// of π or less means face left. For example, vReading 4.7 with no index error gives z 4.7, which
// is face right, so sightV becomes 2π − 4.7 ≈ 1.583 and π − c comes back off hz. Any measured
// distance is dropped because the sight moved.
void SimEngine::SetSight(double hzReading, double vReading) {
    const double c = ArcSec(scene_.collimationArcSec);
    const double i = ArcSec(scene_.indexErrorArcSec);
    const double z = vReading - i;
    scene_.faceLeft = z <= Pi;
    if (scene_.faceLeft) {
        scene_.sightV = z;
        scene_.sightHz = Normalize2Pi(hzReading - scene_.orientation - c);
    } else {
        scene_.sightV = TwoPi - z;
        scene_.sightHz = Normalize2Pi(hzReading - scene_.orientation - Pi + c);
    }
    ClearDistance();
}

// Turning time is proportional to the larger of the two angle differences, both taken before the
// sight moves. With fullTurnTimeMs 4000, a move of π/2 gives 1000 ms.
int SimEngine::Positioning(double hzReading, double vReading) {
    const double dh = std::fabs(AngleDiff(hzReading, HzReading()));
    const double dv = std::fabs(AngleDiff(vReading, VReading()));
    SetSight(hzReading, vReading);
    return static_cast<int>(std::lround(scene_.fullTurnTimeMs * std::max(dh, dv) / TwoPi));
}

// Sets the true sight exactly onto the target, with no collimation or index term, and on the face
// given.
void SimEngine::AimAt(std::size_t k, bool faceLeft) {
    const Target& t = scene_.targets.at(k);
    scene_.sightHz = t.hz;
    scene_.sightV = t.v;
    scene_.faceLeft = faceLeft;
    ClearDistance();
}

void SimEngine::PointAt(double hzReading, double vReading) { SetSight(hzReading, vReading); }

// Among targets within both windows, picks the one with the smallest sum of hz and v offsets from
// the sight. A window narrower than beamRad is widened to it. The result is -1 when none
// qualifies, and because the comparison is strict a tie keeps the lower index.
int SimEngine::FindTarget(double hzWindow, double vWindow) const {
    int best = -1;
    double bestOff = std::numeric_limits<double>::max();
    for (std::size_t k = 0; k < scene_.targets.size(); ++k) {
        const Target& t = scene_.targets[k];
        const double dh = std::fabs(AngleDiff(scene_.sightHz, t.hz));
        const double dv = std::fabs(scene_.sightV - t.v);
        if (dh <= std::max(hzWindow, scene_.beamRad) && dv <= std::max(vWindow, scene_.beamRad) &&
            dh + dv < bestOff) {
            best = static_cast<int>(k);
            bestOff = dh + dv;
        }
    }
    return best;
}

// With zero windows, only targets within beamRad of the sight count.
int SimEngine::TargetInBeam() const { return FindTarget(0.0, 0.0); }

double SimEngine::Noise(double sigma) {
    if (sigma == 0.0) return 0.0;
    // Box-Muller on the raw generator, so a seed gives the same values everywhere.
    const double u1 = (static_cast<double>(random_()) + 0.5) / 4294967296.0;
    const double u2 = (static_cast<double>(random_()) + 0.5) / 4294967296.0;
    return sigma * std::sqrt(-2.0 * std::log(u1)) * std::cos(TwoPi * u2);
}

// The horizontal measurement is wrapped; the vertical one is not.
double SimEngine::MeasuredHz() { return Normalize2Pi(HzReading() + ArcSec(Noise(scene_.angleNoiseArcSec))); }
double SimEngine::MeasuredV() { return VReading() + ArcSec(Noise(scene_.angleNoiseArcSec)); }

// A target in the beam whose slope distance is not positive counts as no target. The noisy value
// is fixed now, from millimetre noise scaled to metres, and it becomes readable later: a start at
// 10000 with distanceTimeMs 1500 is ready at 11500.
void SimEngine::StartDistance(std::int64_t nowMs) {
    distanceActive_ = true;
    distanceTarget_ = TargetInBeam();
    if (distanceTarget_ >= 0 && scene_.targets[static_cast<std::size_t>(distanceTarget_)].slopeDistance <= 0.0)
        distanceTarget_ = -1;
    distanceValue_ = distanceTarget_ < 0
                         ? 0.0
                         : scene_.targets[static_cast<std::size_t>(distanceTarget_)].slopeDistance +
                               Noise(scene_.distanceNoiseMm) / 1000.0;
    distanceReadyMs_ = nowMs + scene_.distanceTimeMs;
}

// There are three outcomes. Ready now gives delay 0 and the value. Ready within waitMs gives the
// remaining time as the delay and the value. Otherwise the delay is waitMs and the value is 0. For
// example, with the distance ready at 11500 and now 11000, waitMs 800 gives delay 500 and the
// value, while waitMs 300 gives delay 300 and 0.
double SimEngine::DistanceReady(std::int64_t nowMs, int waitMs, int& delayMs) const {
    delayMs = 0;
    if (!distanceActive_ || distanceTarget_ < 0) return 0.0;
    const std::int64_t left = distanceReadyMs_ - nowMs;
    if (left <= 0) return distanceValue_;
    if (left <= waitMs) {
        delayMs = static_cast<int>(left);
        return distanceValue_;
    }
    delayMs = std::max(waitMs, 0);
    return 0.0;
}

// North uses the cosine of the direction and east its sine. The height adds the instrument height
// and takes off the reflector height.
void SimEngine::TargetCoordinates(double hz, double v, double d, double& north, double& east,
                                  double& height) const {
    // Face right readings describe the same line of sight.
    double az = hz;
    double z = v;
    if (v > Pi) {
        az = Normalize2Pi(hz + Pi);
        z = TwoPi - v;
    }
    const double hd = d * std::sin(z);
    north = scene_.stationNorth + hd * std::cos(az);
    east = scene_.stationEast + hd * std::sin(az);
    height = scene_.stationHeight + scene_.instrumentHeight + d * std::cos(z) - scene_.reflectorHeight;
}

// ---- replies ----------------------------------------------------------------------

SimEngine::Answer SimEngine::GeoComReply(int code, const std::vector<std::string>& values, int delayMs) const {
    // line is the reply prefix, then the code, then each value after a comma. header and fields
    // keep these parts apart, so a fault can rebuild the reply with another code.
    Answer a;
    a.line = std::string(kGeoComReply) + IntText(code);
    for (const std::string& v : values) a.line += "," + v;
    a.header = IntText(code);
    a.fields = values;
    a.delayMs = delayMs;
    return a;
}

// line is the header, a blank, then the fields joined by commas.
SimEngine::Answer SimEngine::SetReply(std::string header, std::vector<std::string> fields, int delayMs) const {
    Answer a;
    a.line = header + " " + JoinList(fields, ",");
    a.header = std::move(header);
    a.fields = std::move(fields);
    a.delayMs = delayMs;
    return a;
}

// Each branch keys on the RPC number text and changes the scene as needed. An unknown number gets
// kRcNotImplemented. Missing parameters read as 0 or as empty text.
SimEngine::Answer SimEngine::GeoCom(std::string_view rpc, const std::vector<std::string>& p, std::int64_t nowMs) {
    const bool tps1000 = scene_.family == Family::Tps1000;
    const auto flag = [&](std::size_t i) { return LeadingInt(i < p.size() ? p[i] : std::string()) != 0; };

    if (rpc == "2008") {  // start, stop or clear a distance
        const int program = LeadingInt(p.empty() ? std::string() : p[0]);
        // Programs 3 and 0 clear the distance; every other program starts a new one at nowMs.
        if (program == 3 || program == 0)
            ClearDistance();
        else
            StartDistance(nowMs);
        return GeoComReply(kRcOk);
    }
    if (rpc == "2003" || rpc == "2107") {
        const double hz = MeasuredHz();
        const double v = MeasuredV();
        return GeoComReply(kRcOk, {Rad(hz), Rad(v)});
    }
    if (rpc == "2108") {
        const double hz = MeasuredHz();
        const double v = MeasuredV();
        int delay = 0;
        // The first parameter is the wait in ms the request allows. The reply is delayed by the
        // part of it that was actually waited.
        const double d = DistanceReady(nowMs, LeadingInt(p.empty() ? std::string() : p[0]), delay);
        // Without a distance the angles still come, with a zero distance; "angles only"
        // (1285) is left to the fault switches.
        return GeoComReply(kRcOk, {Rad(hz), Rad(v), Metres(d)}, delay);
    }
    if (rpc == "2082") {
        int delay = 0;
        const double d = DistanceReady(nowMs, LeadingInt(p.empty() ? std::string() : p[0]), delay);
        // No distance within the wait gives kRcAnglesOnly with no values, after that wait.
        if (d <= 0.0) return GeoComReply(kRcAnglesOnly, {}, delay);
        double n = 0, e = 0, h = 0;
        TargetCoordinates(MeasuredHz(), MeasuredV(), d, n, e, h);
        // The east, north and height triple is sent twice, each time followed by a 0.
        return GeoComReply(kRcOk, {Fixed4(e), Fixed4(n), Fixed4(h), "0", Fixed4(e), Fixed4(n), Fixed4(h), "0"},
                           delay);
    }
    if (rpc == "2021") return GeoComReply(kRcOk, {IntText(scene_.edmMode)});
    if (rpc == "2020") {
        scene_.edmMode = LeadingInt(p.empty() ? std::string() : p[0]);
        return GeoComReply(kRcOk);
    }
    if (rpc == "2026") return GeoComReply(kRcOk, {scene_.faceLeft ? "0" : "1"});
    if (rpc == "9019" || rpc == "18006") {
        // Each pair of numbers is one switch. A Tps1000 answers only the first number of the pair
        // and the other families only the second; the wrong one gets kRcNotImplemented.
        if ((rpc == "9019") != tps1000) return GeoComReply(kRcNotImplemented);
        return GeoComReply(kRcOk, {scene_.atrOn ? "1" : "0"});
    }
    if (rpc == "9018" || rpc == "18005") {
        if ((rpc == "9018") != tps1000) return GeoComReply(kRcNotImplemented);
        scene_.atrOn = flag(0);
        return GeoComReply(kRcOk);
    }
    if (rpc == "111" || rpc == "112") {
        scene_.powerOn = rpc == "111";
        return GeoComReply(kRcOk);
    }
    if (rpc == "9027") {
        // Turns to the given readings, and the reply is delayed by the turning time.
        const int t = Positioning(Param(p, 0), Param(p, 1));
        return GeoComReply(kRcOk, {}, t);
    }
    if (rpc == "9028") {
        // Moves to the other face. The vertical reading 2π − V + 2i maps back through SetSight to
        // the same sightV on the other face.
        SetSight(Normalize2Pi(HzReading() + Pi), TwoPi - VReading() + 2.0 * ArcSec(scene_.indexErrorArcSec));
        return GeoComReply(kRcOk, {}, scene_.faceChangeTimeMs);
    }
    if (rpc == "9037" || rpc == "9029") {
        // With the scan off, or no target within the windows, the reply is kRcNoTarget. A hit puts
        // the sight exactly on the target and keeps the face. Both replies take fineAimTimeMs.
        const int k = scene_.atrOn ? FindTarget(Param(p, 0), Param(p, 1)) : -1;
        if (k < 0) return GeoComReply(kRcNoTarget, {}, scene_.fineAimTimeMs);
        const bool face = scene_.faceLeft;
        AimAt(static_cast<std::size_t>(k), face);
        return GeoComReply(kRcOk, {}, scene_.fineAimTimeMs);
    }
    if (rpc == "9031") {
        scene_.fineAdjustMode = LeadingInt(p.empty() ? std::string() : p[0]);
        return GeoComReply(kRcOk);
    }
    if (rpc == "2113") {
        // Zeroing the orientation first makes HzReading unoriented. The new orientation then makes
        // the current reading equal the parameter: an unoriented 1.0 and a parameter of 0.5 give
        // 2π − 0.5, and the reading becomes 0.5.
        scene_.orientation = 0.0;
        scene_.orientation = Normalize2Pi(Param(p, 0) - HzReading());
        return GeoComReply(kRcOk);
    }
    if (rpc == "2009")
        return GeoComReply(kRcOk, {Fixed4(scene_.stationEast), Fixed4(scene_.stationNorth),
                                   Fixed4(scene_.stationHeight), Fixed4(scene_.instrumentHeight)});
    if (rpc == "2010") {
        // The parameters come in the order east, north, height, instrument height, the same order
        // as the 2009 reply.
        scene_.stationEast = Param(p, 0);
        scene_.stationNorth = Param(p, 1);
        scene_.stationHeight = Param(p, 2);
        scene_.instrumentHeight = Param(p, 3);
        return GeoComReply(kRcOk);
    }
    if (rpc == "2011") return GeoComReply(kRcOk, {Fixed4(scene_.reflectorHeight)});
    if (rpc == "2012") {
        scene_.reflectorHeight = Param(p, 0);
        return GeoComReply(kRcOk);
    }
    if (rpc == "2029")
        return GeoComReply(kRcOk, {scene_.wavelength, Short(scene_.pressure), Short(scene_.dryTemperature),
                                   Short(scene_.wetTemperature)});
    if (rpc == "2028") {
        // The wavelength is kept as text and echoed back unchanged by 2029.
        scene_.wavelength = p.empty() ? std::string() : p[0];
        scene_.pressure = Param(p, 1);
        scene_.dryTemperature = Param(p, 2);
        scene_.wetTemperature = Param(p, 3);
        return GeoComReply(kRcOk);
    }
    if (rpc == "5003") return GeoComReply(kRcOk, {scene_.serialNumber});
    if (rpc == "17017") return GeoComReply(kRcOk);
    return GeoComReply(kRcNotImplemented);
}

// Slash commands change the scene and never answer. All other requests are queries named by their
// whole text. Anything unknown is silent.
SimEngine::Answer SimEngine::Set(std::string_view request, std::int64_t nowMs) {
    if (!request.empty() && request[0] == '/') {
        // Setters: "/Xx f1,f2,..."; no reply.
        const std::size_t blank = request.find(' ');
        const std::string_view cmd = request.substr(0, blank);
        const std::vector<std::string> f =
            SplitToList(blank == std::string_view::npos ? std::string_view() : request.substr(blank + 1), ',', 8);
        // A field that is blank after CollapseSpaces leaves its value as it was, so "/Da ,,52.3"
        // sets only the station height.
        const auto has = [&](std::size_t i) { return !CollapseSpaces(f[i]).empty(); };
        const auto num = [&](std::size_t i) { return StrToFloatSafe(f[i]); };
        if (cmd == "/Da") {
            if (has(0)) scene_.stationNorth = num(0);
            if (has(1)) scene_.stationEast = num(1);
            if (has(2)) scene_.stationHeight = num(2);
        } else if (cmd == "/Dc") {
            if (has(0)) {
                scene_.orientation = 0.0;
                // Same orientation step as GeoCom 2113, but the wanted reading comes as DMS text.
                scene_.orientation = Normalize2Pi(DmsTextToRad(f[0]) - HzReading());
            }
        } else if (cmd == "/De") {
            if (has(0)) scene_.instrumentHeight = num(0);
            if (has(1)) scene_.reflectorHeight = num(1);
            // One temperature field sets both the dry and the wet temperature.
            if (has(2)) scene_.dryTemperature = scene_.wetTemperature = num(2);
            if (has(3)) scene_.pressure = num(3);
        } else if (cmd == "/Dg" || cmd == "/Df") {
            scene_.stakeoutX = num(0);
            scene_.stakeoutY = num(1);
            scene_.stakeoutZ = num(2);
            // /Df also takes a name from the fourth field.
            if (cmd == "/Df") scene_.stakeoutName = f[3];
        }
        Answer a;
        a.silent = true;
        return a;
    }

    if (request == "Ee") return SetReply("Ee", {"0", "0", "0", "0", Dms(MeasuredV()), Dms(MeasuredHz())});
    if (request == std::string_view(&kDc1, 1) || request == "Ea" || request == "Ed") {
        const bool dc1 = request[0] == kDc1;
        // DC1 always starts a new distance. Ea and Ed start one only when none is running, so
        // repeated calls read the same distance. The wait is unbounded, so the reply is delayed
        // until the distance is ready, and a target in the beam always yields its value.
        if (dc1 || !distanceActive_) StartDistance(nowMs);
        int delay = 0;
        const double d = DistanceReady(nowMs, std::numeric_limits<int>::max(), delay);
        const double hz = MeasuredHz();
        const double v = MeasuredV();
        // No target in the beam gives distance 0 and the code kSetNoSignal in the leading field.
        const std::string code = d > 0.0 ? "0" : IntText(kSetNoSignal);
        if (dc1) return SetReply(std::string(1, kDc1), {Fixed4(d), Dms(v), Dms(hz)}, delay);
        if (request == "Ea") return SetReply("Ea", {code, "0", "0", "0", Fixed4(d), Dms(v), Dms(hz)}, delay);
        double n = 0, e = 0, h = 0;
        if (d > 0.0) TargetCoordinates(hz, v, d, n, e, h);
        // The coordinates come in north, east, height order and stay zero when there is no
        // distance.
        return SetReply("Ed", {code, "0", "0", "0", Fixed4(n), Fixed4(e), Fixed4(h)}, delay);
    }
    if (request == "Da")
        return SetReply("Da", {Fixed4(scene_.stationNorth), Fixed4(scene_.stationEast), Fixed4(scene_.stationHeight)});
    if (request == "De")
        return SetReply("De", {Fixed4(scene_.instrumentHeight), Fixed4(scene_.reflectorHeight),
                               Short(scene_.dryTemperature), Short(scene_.pressure)});
    if (request == "A") return SetReply("A", {scene_.model, scene_.serialNumber});
    Answer a;
    a.silent = true;
    return a;
}

// ---- faults -----------------------------------------------------------------------

Fault* SimEngine::MatchFault(std::string_view key, std::string_view request) {
    // Faults are tried in the scene's order and the first that fires wins. A fault matches on an
    // empty pattern, on the exact key, or on a prefix of the request. Its skip counts down over
    // matching requests before it starts to fire, and a skipped request goes on to the faults
    // after it.
    for (Fault& f : scene_.faults) {
        if (f.times == 0) continue;
        const bool hit = f.match.empty() || f.match == key || StartsWith(request, f.match);
        if (!hit) continue;
        if (f.skip > 0) {
            --f.skip;
            continue;
        }
        if (f.times > 0) --f.times;
        return &f;
    }
    return nullptr;
}

SimResponse SimEngine::ApplyFault(const Fault& fault, bool geocom, std::string_view key,
                                  const Answer& answer) const {
    SimResponse r;
    r.kind = SimResponse::Kind::Reply;
    // The base delay is the answer's own delay plus replyDelayMs. NoReply and ClosePort drop it,
    // and ErrorCode keeps only replyDelayMs, because the failed request was rolled back.
    r.delayMs = answer.delayMs + scene_.replyDelayMs;
    switch (fault.kind) {
        case FaultKind::NoReply:
            r.kind = SimResponse::Kind::Silence;
            r.delayMs = 0;
            return r;
        case FaultKind::LateReply:
            r.bytes = answer.line + "\r\n";
            r.delayMs += fault.delayMs;
            return r;
        case FaultKind::CutReply: {
            // A keepBytes of -1 keeps half, so a 20-byte line keeps 10 bytes. A larger keepBytes
            // is clamped to the line's length.
            const std::size_t keep =
                fault.keepBytes < 0 ? answer.line.size() / 2
                                    : std::min(answer.line.size(), static_cast<std::size_t>(fault.keepBytes));
            r.bytes = answer.line.substr(0, keep);
            if (fault.terminate) r.bytes += "\r\n";
            return r;
        }
        case FaultKind::Garbled:
            r.bytes = (fault.bytes.empty() ? std::string(kGarbage) : fault.bytes) + "\r\n";
            return r;
        case FaultKind::ErrorCode: {
            const Answer& a = answer;
            std::vector<std::string> values;
            if (fault.keepValues) values = a.fields;
            if (geocom) {
                r.bytes = GeoComReply(fault.code, values).line + "\r\n";
            } else {
                // SET: the code takes the place of the leading field.
                if (!values.empty()) values.erase(values.begin());
                // With keepValues, fields {"0","0","0"} and code 5 become {"5","0","0"}. Without
                // it, the code is the only field. An empty header falls back to the request key.
                values.insert(values.begin(), IntText(fault.code));
                r.bytes = SetReply(a.header.empty() ? std::string(key) : a.header, values).line + "\r\n";
            }
            r.delayMs = scene_.replyDelayMs;
            return r;
        }
        case FaultKind::ClosePort:
            r.kind = SimResponse::Kind::Close;
            r.delayMs = 0;
            return r;
    }
    return r;
}

// ---- one request ------------------------------------------------------------------

SimResponse SimEngine::Respond(std::string_view framed, std::int64_t nowMs) {
    // Every request is logged unframed before anything else, even one this family does not speak.
    const std::string request = Unframe(framed);
    requests_.push_back(request);

    const bool geocom = StartsWith(request, kGeoComRequest);
    std::string key;
    std::vector<std::string> params;
    // The GeoCom key is the text between the prefix and the first colon: "%R1Q,2108:1000,1" gives
    // key "2108" and params {"1000","1"}. A SET key is the text before the first blank.
    if (geocom) {
        const std::string_view body = std::string_view(request).substr(kGeoComRequest.size());
        const std::size_t colon = body.find(':');
        key = std::string(body.substr(0, colon));
        if (colon != std::string_view::npos && colon + 1 < body.size())
            params = SplitToList(body.substr(colon + 1), ',');
    } else {
        key = request.substr(0, request.find(' '));
    }

    Fault* hit = MatchFault(key, request);
    // Copied, because the fault list is moved out and back in below.
    const Fault fault = hit ? *hit : Fault{};

    // A request that fails (error code, closed line) is not carried out.
    const bool undo = hit && (fault.kind == FaultKind::ErrorCode || fault.kind == FaultKind::ClosePort);
    // The scene, generator and distance state are saved, so a failing request can run and then be
    // rolled back. The live fault list is kept across the rollback.
    Scene saved;
    std::mt19937 savedRandom;
    bool savedActive = distanceActive_;
    int savedTarget = distanceTarget_;
    double savedValue = distanceValue_;
    std::int64_t savedReady = distanceReadyMs_;
    if (undo) {
        saved = scene_;
        savedRandom = random_;
    }

    // A request in the other family's protocol gets no answer at all.
    const bool speaks = geocom ? scene_.family != Family::Set : scene_.family == Family::Set;
    Answer answer;
    if (!speaks)
        answer.silent = true;
    else
        answer = geocom ? GeoCom(key, params, nowMs) : Set(request, nowMs);

    if (undo) {
        std::vector<Fault> faults = std::move(scene_.faults);
        scene_ = std::move(saved);
        scene_.faults = std::move(faults);
        random_ = savedRandom;
        distanceActive_ = savedActive;
        distanceTarget_ = savedTarget;
        distanceValue_ = savedValue;
        distanceReadyMs_ = savedReady;
    }

    // ClosePort applies even to a silent answer. Any other fault on a silent answer, such as a
    // late reply set on a SET setter, leaves it silent.
    if (hit && fault.kind == FaultKind::ClosePort) return ApplyFault(fault, geocom, key, answer);
    if (answer.silent) return SimResponse{};
    if (hit) return ApplyFault(fault, geocom, key, answer);

    // A reply with no fault: the answer line and CR LF, after its own delay plus replyDelayMs.
    SimResponse r;
    r.kind = SimResponse::Kind::Reply;
    r.bytes = answer.line + "\r\n";
    r.delayMs = answer.delayMs + scene_.replyDelayMs;
    return r;
}

}  // namespace sim
