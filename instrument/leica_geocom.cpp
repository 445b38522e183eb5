/*
 * Drives Leica TPS1000 and TPS1200 total stations with GeoCOM ASCII requests. Each public
 * operation takes a TDriverOperation on the driver and sends one or more requests through Request,
 * which puts the text in Command and records Transact's result in LastTransact. Replies are read
 * from the values ParseReply leaves in ReplyValues. Readers check Usable before touching those
 * values, because a refused or unanswered request leaves an earlier request's values in place. The
 * distance and fine-aim loops poll on the driver's clock and ask the user once their deadline
 * passes, and fine aiming keeps in PendingEdmRestore an EDM mode that a broken-off aim could not
 * put back. TLeicaTPS1200 overrides only the angle request, the ATR requests and the EDM mode used
 * for fine aiming.
 */
#include "instrument/leica_geocom.h"

#include "foundation/angles.h"
#include "foundation/field_split.h"
#include "foundation/number_text.h"
#include "instrument/weather_range.h"

#include <cmath>

namespace {

// Used for every numeric request parameter; the decimals differ per request (9 for angles, 4 for
// coordinates and heights, 6 for fine-aim windows).
std::string Fixed(double x, int decimals) { return FloatToStrFmt(x, 12, decimals); }

// Tests the first character of a reply's result code; a reply whose first field starts otherwise
// is treated as no reply.
bool IsDigitOrPoint(char c) { return (c >= '0' && c <= '9') || c == '.'; }

}  // namespace

TLeicaTPS1000::TLeicaTPS1000(const std::string& name, bool motorised, int replyTimeoutS,
                             const TDriverServices& services)
    : TTheodoliteServer(name, motorised, replyTimeoutS, services)
{
    SetFraming("\r\n", "\n", "\r\n");
    // Starting waits for this family; the distance and face-change tests can replace them.
    DistanceWaitMs = 3000;
    FullTurnTimeMs = 1000;
    FaceChangeTimeMs = 500;
    AtmosA = 282.0;
    AtmosB = 3891.0;
}

// ---- request helpers

int TLeicaTPS1000::Request(const std::string& text, int waitMs, std::uint8_t readMode, const std::string& caption)
{
    // Held before Command is written: a refused caller must not change the request in flight.
    TDriverOperation op(*this);
    // When the driver is refused, the result is -1 and LastTransact keeps the previous request's
    // result.
    if (!op)
        return -1;
    Command = text;
    LastTransact = Transact(waitMs, readMode, caption);
    return LastTransact;
}

bool TLeicaTPS1000::Usable(int rc, std::size_t n) const
{
    // -1: nothing was sent, so ReplyValues still belong to an earlier request;
    // 65535: empty, cut or unreadable reply.
    return rc >= 0 && rc != NoReplyCode && ReplyValues.size() >= n;
}

void TLeicaTPS1000::ParseReply()
{
    // An empty reply only sets the code and leaves ReplyValues uncleared, which is why Usable also
    // rejects NoReplyCode.
    if (Reply.empty()) {
        ResultCode = NoReplyCode;
        return;
    }
    ReplyValues.clear();
    // Everything before the reply prefix is dropped, then the header up to the first colon.
    // Example: "%R1P,0,0:0,1.5,0.2" leaves "0,1.5,0.2", giving ResultCode 0 and ReplyValues
    // {"1.5","0.2"}.
    std::string_view text = Reply;
    const std::size_t start = text.find("%R1P,");
    if (start != std::string_view::npos)
        text = text.substr(start);
    const std::size_t colon = text.find(':');
    if (colon != std::string_view::npos)
        text = text.substr(colon + 1);
    ReplyValues = SplitToList(text, ',');
    if (ReplyValues.empty() || ReplyValues[0].empty() || !IsDigitOrPoint(ReplyValues[0][0])) {
        ResultCode = NoReplyCode;
        return;
    }
    // The code is removed from the list, so index 0 is the first returned value.
    ResultCode = static_cast<std::uint16_t>(LeadingInt(ReplyValues[0]));
    ReplyValues.erase(ReplyValues.begin());
}

// ---- measuring

bool TLeicaTPS1000::MeasureAngles()
{
    TDriverOperation op(*this);
    if (!op)
        return false;
    // Only the last request's result decides success; the two before it are sent whatever they
    // return.
    Request("%R1Q,2008:3,1");
    Request("%R1Q,2003:1");
    return Request("%R1Q,2108:1000,1") == 0;
}

bool TLeicaTPS1000::MeasureDistance(std::uint8_t program)
{
    TDriverOperation op(*this);
    if (!op)
        return false;
    // With mode 0 no measurement is started here, and the loop below only polls.
    if (MeasureMode > 0) {
        Request("%R1Q,2008:3,1");
        Request("%R1Q,2008:" + IntText(program) + ",1", DistanceWaitMs, 0, CaptionDistance);
    }
    IClock& clock = Clock();
    const double span = ReplyTimeoutS * 1000.0;
    double deadline = clock.monotonicMs() + span;
    bool ownValues = false;  // ReplyValues come from one of this call's polls
    const auto fail = [&] {
        // Values left from an earlier request must not pass for this distance.
        if (!ownValues)
            ReplyValues.clear();
        return false;
    };
    // Polls until a positive distance arrives before the deadline. Example with ReplyTimeoutS 5: a
    // distance at 4.9 s returns true; with none by 5 s the user is asked, and Yes gives another 5
    // s counted from the answer.
    for (;;) {
        const double d = PollSlopeDistance();
        if (UserAbortHere(true) != TUserAbort::None)
            return fail();
        if (Usable(LastTransact, 3))
            ownValues = true;
        const bool got = d > 0.0;
        const bool expired = clock.monotonicMs() > deadline;
        if (got && !expired)
            return true;
        if (!expired)
            continue;
        // Yes extends the deadline. No declines the wait and fails. Retry restarts the measurement
        // recursively under the operation already held. Any other answer leads to one more poll
        // and then the question again.
        const int answer =
            AskUser(CaptionDistance, WaitQuestionText(ReplyTimeoutS), DlgType::Confirmation, DlgYesNoRetry);
        if (answer == DlgYes) {
            deadline = clock.monotonicMs() + span;
        } else if (answer == DlgNo) {
            DeclineWait();
            return fail();
        } else if (answer == DlgRetry) {
            Request("%R1Q,2008:3,1");
            return MeasureDistance(program);
        }
        // A distance that came only after the deadline is not taken.
        if (got)
            return fail();
    }
}

double TLeicaTPS1000::PollSlopeDistance()
{
    // DistanceWaitMs is sent as the request's wait, Transact itself waits 0 ms, and the distance
    // is the third returned value.
    const int rc = Request("%R1Q,2108:" + IntText(DistanceWaitMs) + ",1", 0);
    if (rc < 0) {
        // Nothing went out (dead port, driver busy): do not spin on it.
        Clock().sleepMs(PollStepMs);
        return 0.0;
    }
    if (!Usable(rc, 3))
        return 0.0;
    const double d = StrToFloatSafe(ReplyValues[2]);
    return d > 0.0 ? d : 0.0;
}

double TLeicaTPS1000::QuickSlopeDistance()
{
    TDriverOperation op(*this);
    if (!op)
        return 0.0;
    // A single poll with no deadline or question; the base class's GetSlopeDistance(true) then
    // gives the result.
    if (PollSlopeDistance() <= 0.0)
        return 0.0;
    return GetSlopeDistance(true);
}

bool TLeicaTPS1000::MeasureDistanceAndAngles(bool angles, bool distance, const std::string& program)
{
    TDriverOperation op(*this);
    if (!op)
        return false;
    bool ok = true;
    std::string measured;
    bool haveDistance = false;
    if (distance) {
        // program is read as its leading whole number.
        const int p = LeadingInt(program);
        ok = MeasureDistance(static_cast<std::uint8_t>(p));
        // The distance is copied out before the angle request overwrites ReplyValues. It is then
        // put back at index 2, so the caller finds the angles and this distance in one list.
        if (ok && ReplyValues.size() >= 3) {
            measured = ReplyValues[2];
            haveDistance = true;
        }
    }
    if (angles) {
        const bool a = MeasureAngles();
        // Each part that was asked for must succeed.
        ok = ok && a;
        if (haveDistance) {
            if (ReplyValues.size() < 3)
                ReplyValues.resize(3);
            ReplyValues[2] = measured;
        }
    }
    return ok;
}

bool TLeicaTPS1000::MeasureCoordinates()
{
    TDriverOperation op(*this);
    if (!op)
        return false;
    Request("%R1Q,17017:5");
    int rc = Request("%R1Q,2082:500,1", 500, 0, CaptionCoordinates);
    // When the coordinate request fails, one distance and angle measurement with program "1" is
    // made and the request is sent once more; only that second result counts.
    if (rc != 0) {
        MeasureDistanceAndAngles(true, true, "1");
        rc = Request("%R1Q,2082:500,1", 500, 0, CaptionCoordinates);
    }
    return rc == 0;
}

// ---- face and target recognition

bool TLeicaTPS1000::ReadFace(bool& faceLeft)
{
    // Has no operation guard of its own: callers hold one, and Request takes its own. Face left is
    // a first value of "0".
    const int rc = Request("%R1Q,2026:");
    if (!Usable(rc, 1))
        return false;
    faceLeft = ReplyValues[0] == "0";
    return true;
}

bool TLeicaTPS1000::IsFaceLeft()
{
    TDriverOperation op(*this);
    if (!op)
        return false;
    // False both for face right and for a face that could not be read.
    bool left = false;
    return ReadFace(left) && left;
}

void TLeicaTPS1000::SetFace(bool faceLeft)
{
    TDriverOperation op(*this);
    if (!op)
        return;
    bool left = false;
    // An unknown face is not a reason to turn the telescope over.
    if (ReadFace(left) && left != faceLeft)
        ChangeFace();
}

bool TLeicaTPS1000::GetAtrEnabled()
{
    TDriverOperation op(*this);
    if (!op)
        return false;
    // ATR counts as on only for a first value of "1"; an unusable reply reads as off.
    const int rc = Request("%R1Q,9019:");
    return Usable(rc, 1) && ReplyValues[0] == "1";
}

bool TLeicaTPS1000::SetAtrEnabled(bool on)
{
    // Request holds its own operation, so a busy driver gives -1 and false.
    return Request(std::string("%R1Q,9018:") + (on ? "1" : "0")) == 0;
}

bool TLeicaTPS1000::SwitchPower(bool on)
{
    return Request(on ? "%R1Q,111:1" : "%R1Q,112:0") == 0;
}

// ---- turning and aiming

int TLeicaTPS1000::Positioning(double hz, double v, int waitMs)
{
    // Read mode 1 and the turn caption go to Transact along with the wait.
    return Request("%R1Q,9027:" + Fixed(hz, 9) + "," + Fixed(v, 9) + ",1,0,0", waitMs, 1, CaptionTurn);
}

bool TLeicaTPS1000::TurnTo(double hz, double v, std::int8_t sense)
{
    // Turning is done only in measuring mode 2.
    if (MeasureMode != 2)
        return false;
    TDriverOperation op(*this);
    if (!op)
        return false;
    double fraction = 0.0;
    // With a sense, d is the clockwise angle from the current direction, which counts as 0 when
    // unreadable. A turn whose wanted way is the longer arc stops halfway along that arc first, so
    // each leg is under half a turn. Example: current 0, target 3π/2, sense +1 gives d = 3π/2, a
    // stop at 3π/4, then the target.
    if (sense != 0) {
        const int rc = Request("%R1Q,2107:1");
        const double cur = Usable(rc, 1) ? StrToFloatSafe(ReplyValues[0]) : 0.0;
        const double d = Normalize2Pi(hz - cur);  // clockwise from the current direction
        fraction = d / TwoPi;
        if (sense > 0 && d > Pi)
            Positioning(Normalize2Pi(cur + d / 2.0), v, 500);
        else if (sense < 0 && d < Pi)
            Positioning(Normalize2Pi(cur - Pi + d / 2.0), v, 500);
        // A lost line or the user's stop: the final positioning would only wait again.
        if (AbortWait || UserAbortHere(true) != TUserAbort::None)
            return false;
    }
    // nearbyint rounds halves to even in the default rounding mode.
    const int wait = 500 + static_cast<int>(std::nearbyint(FullTurnTimeMs * fraction));
    return Positioning(hz, v, wait) == 0;
}

bool TLeicaTPS1000::FineAimWith(const std::string& edmMode, const std::string& caption, double hzWindow,
                                double vWindow)
{
    TDriverOperation op(*this);
    if (!op)
        return false;
    // AimDeclined tells callers afterwards that the user answered No; it is reset for each aim.
    AimDeclined = false;
    int rc = Request("%R1Q,2021:");
    // Without a reading of the old mode there is nothing to restore.
    bool known = Usable(rc, 1);
    std::string old = known ? ReplyValues[0] : std::string();
    // An unreadable mode is still switched, but it is not restored.
    const bool change = !known || old != edmMode;
    if (change)
        Request("%R1Q,2020:" + edmMode);
    if (!PendingEdmRestore.empty()) {
        // An aim the user broke off could not put its mode back; this one does.
        old = PendingEdmRestore;
        known = true;
        PendingEdmRestore.clear();
    }
    // Example: a broken-off aim left "0" pending and the instrument now reads "1" with edmMode
    // "1". Nothing is switched, old becomes "0", and "0" is sent back at the end.
    const bool restore = known && old != edmMode;
    // Paused or stopped by the user: nothing goes out any more, so the mode is put back by
    // the next fine aim.
    const auto ended = [&] {
        if (UserAbortHere(true) == TUserAbort::None)
            return false;
        if (restore)
            PendingEdmRestore = old;
        return true;
    };
    if (ended())
        return false;

    // Start angles are kept for Retry, which turns back to them; they are 0 when unreadable.
    rc = Request("%R1Q,2107:1");
    double startHz = 0.0;
    double startV = 0.0;
    if (Usable(rc, 2)) {
        startHz = StrToFloatSafe(ReplyValues[0]);
        startV = StrToFloatSafe(ReplyValues[1]);
    }

    double hzW = hzWindow;
    double vW = vWindow;
    IClock& clock = Clock();
    // The wait is the reply time-out plus 5 s, e.g. 10 s for a 5 s time-out.
    const int spanS = ReplyTimeoutS + 5;
    double deadline = clock.monotonicMs() + spanS * 1000.0;
    // The result of the last fine adjustment; a non-zero 2107 poll only means "not yet".
    bool adjusted = false;
    const auto adjust = [&] {
        adjusted = Request("%R1Q,9037:" + Fixed(hzW, 6) + "," + Fixed(vW, 6) + ",0", 1000) == 0;
    };
    adjust();
    bool aimed = false;
    for (;;) {
        // Polling ends at the first result code 0; the aim counts as done only if the last
        // adjustment also returned 0.
        rc = Request("%R1Q,2107:1");
        if (ended())
            return false;
        if (rc == 0) {
            aimed = adjusted;
            break;
        }
        // Nothing went out, so the loop pauses instead of spinning.
        if (rc < 0)
            clock.sleepMs(PollStepMs);
        if (clock.monotonicMs() <= deadline)
            continue;
        const int answer = AskUser(caption, WaitQuestionText(spanS), DlgType::Confirmation, DlgYesNoRetryHelp);
        if (answer == DlgYes) {
            deadline = clock.monotonicMs() + spanS * 1000.0;
        } else if (answer == DlgNo) {
            // No marks the aim declined and still lets the EDM mode be restored below.
            AimDeclined = true;
            break;
        } else if (answer == DlgRetry) {
            // Turns back clockwise to the start and widens each window by its first size (0.01
            // becomes 0.02, then 0.03). It then adjusts again with a fresh deadline.
            TurnTo(startHz, startV, +1);
            hzW += hzWindow;
            vW += vWindow;
            deadline = clock.monotonicMs() + spanS * 1000.0;
            adjust();
        } else {
            // Any other answer starts a whole new aim with the first windows. That call finds
            // edmMode already set, so this call still restores the old mode.
            aimed = FineAimWith(edmMode, caption, hzWindow, vWindow);
            break;
        }
        if (ended())
            return false;
    }
    if (ended())
        return false;
    if (restore)
        Request("%R1Q,2020:" + old);
    return aimed;
}

bool TLeicaTPS1000::FineAim(double hzWindow, double vWindow)
{
    return FineAimWith("1", CaptionFineAimTps1000, hzWindow, vWindow);
}

bool TLeicaTPS1000::SearchTarget()
{
    TDriverOperation op(*this);
    if (!op)
        return false;
    // The start angles come from MeasureAngles' last request and are 0 when unusable.
    MeasureAngles();
    double startHz = 0.0;
    double startV = 0.0;
    if (Usable(LastTransact, 2)) {
        startHz = StrToFloatSafe(ReplyValues[0]);
        startV = StrToFloatSafe(ReplyValues[1]);
    }
    double hzW = SearchWindowStep;
    double vW = SearchWindowStep;
    const auto search = [&] {
        return Request("%R1Q,9029:" + Fixed(hzW, 4) + "," + Fixed(vW, 4) + ",0", 500, 0, CaptionSearch);
    };
    int rc = search();
    // Asks only while the search request returns -1. Retry turns back to the start and widens both
    // windows by SearchWindowStep, No stops, and any other answer asks again. The result is true
    // whatever the search did.
    while (rc == -1) {
        const int answer =
            AskUser(CaptionSearch, WaitQuestionText(ReplyTimeoutS), DlgType::Confirmation, DlgYesNoRetryHelp);
        if (answer == DlgRetry) {
            TurnTo(startHz, startV, +1);
            hzW += SearchWindowStep;
            vW += SearchWindowStep;
            rc = search();
        } else if (answer == DlgNo) {
            break;
        }
    }
    return true;
}

bool TLeicaTPS1000::ChangeFace()
{
    return Request("%R1Q,9028:0,0,0", 500, 1) == 0;
}

std::string TLeicaTPS1000::ResultText(int code)
{
    // Only code 0 has its own text.
    return code == 0 ? "process successful" : "process failed!";
}

// ---- orientation, station, heights

bool TLeicaTPS1000::SetOrientation(double hz)
{
    TDriverOperation op(*this);
    if (!op)
        return false;
    // Success depends on the orientation request only.
    Request("%R1Q,2008:3,1");
    return Request("%R1Q,2113:" + Fixed(hz, 9)) == 0;
}

bool TLeicaTPS1000::ReadStation(coor_3& station)
{
    const int rc = Request("%R1Q,2009:");
    if (!Usable(rc, 3))
        return false;
    // The instrument answers east, north, height.
    station.x = StrToFloatSafe(ReplyValues[1]);
    // Example: a reply of 100.0,200.0,5.0 gives x 200, y 100, z 5; SetStation writes y before x to
    // match.
    station.y = StrToFloatSafe(ReplyValues[0]);
    station.z = StrToFloatSafe(ReplyValues[2]);
    return true;
}

coor_3 TLeicaTPS1000::GetStation()
{
    TDriverOperation op(*this);
    // A refused operation returns the station as coor_3 constructs it.
    coor_3 station;
    if (op)
        ReadStation(station);
    return station;
}

bool TLeicaTPS1000::SetStation(const coor_3& station, double instrumentHeight)
{
    return Request("%R1Q,2010:" + Fixed(station.y, 4) + "," + Fixed(station.x, 4) + "," + Fixed(station.z, 4) +
                   "," + Fixed(instrumentHeight, 4)) == 0;
}

double TLeicaTPS1000::GetReflectorHeight()
{
    TDriverOperation op(*this);
    if (!op)
        return 0.0;
    const int rc = Request("%R1Q,2011:");
    return Usable(rc, 1) ? StrToFloatSafe(ReplyValues[0]) : 0.0;
}

bool TLeicaTPS1000::SetReflectorHeight(double height)
{
    return Request("%R1Q,2012:" + Fixed(height, 4)) == 0;
}

bool TLeicaTPS1000::SetInstrumentHeight(double height)
{
    TDriverOperation op(*this);
    if (!op)
        return false;
    coor_3 station;
    // Without the station read back, setting it would move the station to 0,0,0.
    if (!ReadStation(station))
        return false;
    return SetStation(station, height);
}

double TLeicaTPS1000::GetInstrumentHeight()
{
    TDriverOperation op(*this);
    if (!op)
        return 0.0;
    // Uses the same request as ReadStation; the instrument height is the fourth value.
    const int rc = Request("%R1Q,2009:");
    return Usable(rc, 4) ? StrToFloatSafe(ReplyValues[3]) : 0.0;
}

// No stake-out point is sent for this family.
void TLeicaTPS1000::SetStakeoutPoint(const std::string&, const coor_3&) {}

// ---- atmosphere and identity

bool TLeicaTPS1000::GetAtmosphere(coor_2& tp)
{
    TDriverOperation op(*this);
    if (!op)
        return false;
    const int rc = Request("%R1Q,2029:");
    // A refused request carries no weather, and a garbled value must not pass for 0 degrees.
    if (rc != 0 || ReplyValues.size() < 4 || !IsNumberText(ReplyValues[1]) || !IsNumberText(ReplyValues[2]))
        return false;
    // Temperature is the third value and pressure the second; tp takes temperature in x and
    // pressure in y.
    const double temperature = StrToFloatSafe(ReplyValues[2]);
    const double pressure = StrToFloatSafe(ReplyValues[1]);
    // A reply's transaction number could tell what it answers, but the requests this program
    // sends carry none: a late reply of another request (an angle reply) is told from the
    // weather only by values no air has.
    if (!IsAirWeather(temperature, pressure))
        return false;
    tp.x = temperature;
    tp.y = pressure;
    return true;
}

bool TLeicaTPS1000::SetAtmosphere(double temperature, double pressure)
{
    TDriverOperation op(*this);
    if (!op)
        return false;
    const int rc = Request("%R1Q,2029:");
    // The wavelength is the instrument's own; a refused reply may still carry values, and
    // a request built from them would hand the instrument a wavelength it never had.
    if (rc != 0 || ReplyValues.empty() || !IsNumberText(ReplyValues[0]))
        return false;
    const std::string wavelength = ReplyValues[0];
    // Pressure is sent with 3 decimals, then the temperature goes in both of the last two fields.
    return Request("%R1Q,2028:" + wavelength + "," + Fixed(pressure, 3) + "," + Fixed(temperature, 2) + "," +
                   Fixed(temperature, 2)) == 0;
}

bool TLeicaTPS1000::ReadIdentity(bool)
{
    TDriverOperation op(*this);
    if (!op)
        return false;
    const int rc = Request("%R1Q,5003:");
    // An empty value would erase a known serial number, so it counts as failure; the flag is not
    // used.
    if (!Usable(rc, 1) || ReplyValues[0].empty())
        return false;
    SerialNumber = ReplyValues[0];
    return true;
}

// ---- TPS1200

bool TLeicaTPS1200::MeasureAngles()
{
    // One request for the angles, guarded only by Request's own operation.
    return Request("%R1Q,2108:1000,1") == 0;
}

bool TLeicaTPS1200::GetAtrEnabled()
{
    TDriverOperation op(*this);
    if (!op)
        return false;
    // Uses the TPS1200's own ATR request; ATR is on only for "1".
    const int rc = Request("%R1Q,18006:");
    return Usable(rc, 1) && ReplyValues[0] == "1";
}

bool TLeicaTPS1200::SetAtrEnabled(bool on)
{
    return Request(std::string("%R1Q,18005:") + (on ? "1" : "0")) == 0;
}

bool TLeicaTPS1200::FineAim(double hzWindow, double vWindow)
{
    // Uses EDM mode "2" instead of the TPS1000's "1".
    return FineAimWith("2", CaptionFineAimTps1200, hzWindow, vWindow);
}
