#include "instrument/sokkia_set.h"

#include "foundation/angles.h"
#include "foundation/field_split.h"
#include "foundation/number_text.h"
#include "instrument/weather_range.h"

namespace {

const std::string kDle(1, '\x10');
const std::string kDc1(1, '\x11');

std::string Fixed(double x, int decimals) { return FloatToStrFmt(x, 12, decimals); }

// A d.mmss field as radians with 10 decimals.
std::string RadiansOf(const std::string& dms) { return FloatToStrFmt(DmsTextToRad(dms), 12, 10); }

// The 10-decimal text of pi reads a little above pi; a zenith angle of exactly
// 180 degrees is still face left.
constexpr double kFaceTolerance = 5e-11;

}  // namespace

TsokkiaSet::TsokkiaSet(const std::string& name, bool motorised, int replyTimeoutS, const TDriverServices& services)
    : TTheodoliteServer(name, motorised, replyTimeoutS, services)
{
    SetFraming("\r\n", "\n", "\r\n");
    MeasureMode = 0;
    AtmosA = 279.0;
    AtmosB = 3871.0;
}

// ---- request helpers

int TsokkiaSet::Query(const std::string& kind, int waitMs)
{
    // Held before any field is written: a refused caller must not change the request in flight.
    TDriverOperation op(*this);
    if (!op)
        return -1;
    ExpectReply = true;
    LastKind = kind;
    Command = kind;
    return Transact(waitMs, 0, CaptionReceive);
}

bool TsokkiaSet::Setter(const std::string& text)
{
    TDriverOperation op(*this);
    if (!op)
        return false;
    ExpectReply = false;
    Command = text;
    Transact(500, 0, CaptionReceive);
    return RequestSent;
}

bool TsokkiaSet::Usable(int rc, std::size_t n) const
{
    // -1: nothing was sent; an incomplete or empty reply leaves earlier values in place.
    return rc >= 0 && ReplyComplete && !Reply.empty() && ReplyValues.size() >= n;
}

bool TsokkiaSet::Measured(int rc, const std::string& kind) const
{
    return rc == 0 && ReplyComplete && LastKind == kind;
}

bool TsokkiaSet::ReadDe(std::size_t n)
{
    // A late reply to an earlier query can take this one's place; its fields are no
    // heights or weather, and a setter built from them would write them into the instrument.
    return Usable(Query("De"), n) && LastKind == "De";
}

void TsokkiaSet::ParseReply()
{
    if (!ExpectReply)
        return;
    ResultCode = NoReplyCode;
    if (Reply.empty())
        return;
    const std::size_t blank = Reply.find(' ');
    LastKind = blank == std::string::npos ? Reply.substr(0, 1) : Reply.substr(0, blank);
    ReplyValues = SplitToList(blank == std::string::npos ? std::string_view(Reply)
                                                         : std::string_view(Reply).substr(blank + 1),
                              ',');
    // The code is the leading field as it came, before the fields are rearranged.
    ResultCode = static_cast<std::uint16_t>(LeadingInt(ReplyValues[0]));

    std::vector<std::string>& v = ReplyValues;
    // A record shorter than its kind is a failure; its fields stay as received.
    const auto needs = [&](std::size_t n) {
        if (v.size() >= n)
            return true;
        ResultCode = NoReplyCode;
        return false;
    };
    if (LastKind == kDle) {
        if (needs(3)) {
            const std::string hz = RadiansOf(v[2]), zenith = RadiansOf(v[1]);
            v[0] = hz;
            v[1] = zenith;
        }
    } else if (LastKind == kDc1) {
        if (needs(3)) {
            const std::string hz = RadiansOf(v[2]), zenith = RadiansOf(v[1]), d = v[0];
            v[0] = hz;
            v[1] = zenith;
            v[2] = d;
        }
    } else if (LastKind == "Ee") {
        if (needs(6)) {
            const std::string hz = RadiansOf(v[5]), zenith = RadiansOf(v[4]);
            v[0] = hz;
            v[1] = zenith;
            v[2] = "0";
        }
    } else if (LastKind == "Ea") {
        if (needs(7)) {
            const std::string hz = RadiansOf(v[6]), zenith = RadiansOf(v[5]), d = v[4];
            v[0] = hz;
            v[1] = zenith;
            v[2] = d;
        }
    } else if (LastKind == "Ed") {
        if (needs(7)) {
            const std::string a = v[4], b = v[5], c = v[6];
            v[0] = a;
            v[1] = b;
            v[2] = c;
        }
    }
}

// ---- measuring

bool TsokkiaSet::MeasureAngles()
{
    TDriverOperation op(*this);
    return op && Measured(Query("Ee"), "Ee");
}

bool TsokkiaSet::MeasureDistance(std::uint8_t)
{
    TDriverOperation op(*this);
    if (!op)
        return false;
    Query(kDc1);
    const int rc = Query("Ea", 1200);
    if (Measured(rc, "Ea"))
        return true;
    // Values left from an earlier request must not pass for this distance.
    if (!Usable(rc, 3))
        ReplyValues.clear();
    return false;
}

bool TsokkiaSet::MeasureDistanceAndAngles(bool, bool, const std::string&)
{
    return MeasureDistance(1);
}

bool TsokkiaSet::MeasureCoordinates()
{
    TDriverOperation op(*this);
    return op && Measured(Query("Ed"), "Ed");
}

double TsokkiaSet::QuickSlopeDistance() { return 0.0; }

bool TsokkiaSet::IsFaceLeft()
{
    TDriverOperation op(*this);
    if (!op || !Measured(Query("Ee"), "Ee"))
        return false;
    return StrToFloatSafe(ReplyValues[1]) <= Pi + kFaceTolerance;
}

// ---- no motor

void TsokkiaSet::SetFace(bool) {}
bool TsokkiaSet::GetAtrEnabled() { return false; }
bool TsokkiaSet::SetAtrEnabled(bool) { return true; }
bool TsokkiaSet::SwitchPower(bool) { return false; }
bool TsokkiaSet::TurnTo(double, double, std::int8_t) { return false; }
bool TsokkiaSet::FineAim(double, double) { return false; }
bool TsokkiaSet::SearchTarget() { return false; }
bool TsokkiaSet::ChangeFace() { return false; }

// ---- orientation, station, heights

bool TsokkiaSet::SetOrientation(double hz)
{
    Setter("/Dc " + Fixed(RadToDms(hz), 6) + ",,");
    return false;
}

coor_3 TsokkiaSet::GetStation()
{
    TDriverOperation op(*this);
    coor_3 station;
    if (op && Usable(Query("Da"), 3)) {
        station.x = StrToFloatSafe(ReplyValues[0]);
        station.y = StrToFloatSafe(ReplyValues[1]);
        station.z = StrToFloatSafe(ReplyValues[2]);
    }
    return station;
}

bool TsokkiaSet::SetStation(const coor_3& station, double instrumentHeight)
{
    TDriverOperation op(*this);
    if (!op)
        return false;
    Setter("/Da " + Fixed(station.x, 4) + "," + Fixed(station.y, 4) + "," + Fixed(station.z, 4));
    if (ReadDe(4))
        Setter("/De " + Fixed(instrumentHeight, 4) + "," + ReplyValues[1] + "," + ReplyValues[2] + "," +
               ReplyValues[3] + ",,");
    return false;
}

double TsokkiaSet::GetReflectorHeight()
{
    TDriverOperation op(*this);
    return op && ReadDe(2) ? StrToFloatSafe(ReplyValues[1]) : 0.0;
}

bool TsokkiaSet::SetReflectorHeight(double height)
{
    TDriverOperation op(*this);
    if (!op)
        return false;
    if (ReadDe(4))
        Setter("/De " + ReplyValues[0] + "," + Fixed(height, 4) + "," + ReplyValues[2] + "," + ReplyValues[3] +
               ",,");
    return false;
}

bool TsokkiaSet::SetInstrumentHeight(double height)
{
    TDriverOperation op(*this);
    if (!op)
        return false;
    if (ReadDe(4))
        Setter("/De " + Fixed(height, 4) + "," + ReplyValues[1] + "," + ReplyValues[2] + "," + ReplyValues[3] +
               ",,");
    return false;
}

double TsokkiaSet::GetInstrumentHeight()
{
    TDriverOperation op(*this);
    return op && ReadDe(1) ? StrToFloatSafe(ReplyValues[0]) : 0.0;
}

void TsokkiaSet::SetStakeoutPoint(const std::string& name, const coor_3& point)
{
    TDriverOperation op(*this);
    if (!op)
        return;
    const std::string xyz = Fixed(point.x, 4) + "," + Fixed(point.y, 4) + "," + Fixed(point.z, 4);
    Setter("/Dg " + xyz);
    Setter("/Df " + xyz + "," + name);
}

// ---- atmosphere and identity

bool TsokkiaSet::GetAtmosphere(coor_2& tp)
{
    TDriverOperation op(*this);
    // A garbled field must not pass for 0 degrees or 0 hPa.
    if (!op || !ReadDe(4) || !IsNumberText(ReplyValues[2]) || !IsNumberText(ReplyValues[3]))
        return false;
    const double temperature = StrToFloatSafe(ReplyValues[2]);
    const double pressure = StrToFloatSafe(ReplyValues[3]);
    if (!IsAirWeather(temperature, pressure))
        return false;
    tp.x = temperature;
    tp.y = pressure;
    return true;
}

bool TsokkiaSet::SetAtmosphere(double temperature, double pressure)
{
    TDriverOperation op(*this);
    if (!op || !ReadDe(2))
        return false;
    // The setter gets no reply: written to the line is all the instrument ever says.
    return Setter("/De " + ReplyValues[0] + "," + ReplyValues[1] + "," + Fixed(temperature, 2) + "," +
                  Fixed(pressure, 2) + ",,,");
}

bool TsokkiaSet::ReadIdentity(bool)
{
    TDriverOperation op(*this);
    if (!op || !Usable(Query("A"), 2))
        return false;
    Model = ReplyValues[0];
    SerialNumber = ReplyValues[1];
    return true;
}
