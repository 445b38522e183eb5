#include "foundation/angles.h"

#include <cmath>
#include <cstdint>
#include <string_view>

#include "foundation/number_text.h"

double DmsToDeg(double x) {
    if (!std::isfinite(x)) return x;
    double s = 1.0;
    if (x < 0) {
        s = -1.0;
        x = std::fabs(x);
    }
    // Through the 9-decimal text: minutes and seconds are read as written. The
    // digits are taken as the number reader would take the three fields
    // "ddd", "mm" and "ss.sssss": whole digit runs, the seconds scaled once by 1e5.
    char t[kFloatTextMax];
    const std::size_t len = FloatToStrFmtInto(t, x, 12, 9);
    const std::string_view text(t, len);
    // Nine decimals: the point stands ten bytes from the end.
    const std::size_t p = len - 10;
    if (len < 11 || t[p] != '.') return s * StrToFloatSafe(text);
    const bool negative = text.front() == '-';  // only -0 keeps its sign here
    const std::size_t from = negative ? 1 : 0;
    double degrees;
    if (p - from <= 15) {
        std::int64_t whole = 0;
        for (std::size_t i = from; i < p; ++i) whole = whole * 10 + (t[i] - '0');
        degrees = static_cast<double>(whole);
        if (negative) degrees = -degrees;
    } else {
        degrees = StrToFloatSafe(text.substr(0, p));  // the reader's own rounding of long runs
    }
    const double minutes = static_cast<double>((t[p + 1] - '0') * 10 + (t[p + 2] - '0'));
    std::int32_t secondDigits = 0;
    for (std::size_t i = p + 3; i < p + 10; ++i) secondDigits = secondDigits * 10 + (t[i] - '0');
    const double seconds = static_cast<double>(secondDigits) / 100000.0;
    return s * ((degrees + minutes / 60.0) + seconds / 3600.0);
}

double DegToDms(double x) {
    double s = 1.0;
    if (x < 0) {
        s = -1.0;
        x = std::fabs(x);
    }
    const double y = x + 1e-17;
    const double d = std::trunc(y);
    const double m = std::trunc((y - d) * 60.0);
    const double sec = ((y - d) - m / 60.0) * 3600.0;
    return s * ((d + m / 100.0) + sec / 10000.0);
}

double DegToRad(double x) { return (x * Pi) / 180.0; }

double RadToDms(double x) {
    constexpr double degPerRad = 180.0 / Pi;
    return DegToDms(Normalize2Pi(x) * degPerRad);
}

double RadTextToDms(std::string_view text) { return RadToDms(StrToFloatSafe(text)); }

double DmsToRad(double x) { return DegToRad(DmsToDeg(x)); }

double DmsTextToRad(std::string_view text) { return DmsToRad(StrToFloatSafe(text)); }

std::string RadToDmsText(double x, int decimals) { return FloatToStrFmt(RadToDms(x), 12, decimals); }

double RadToSeconds(double x) { return x * Rho; }

double Normalize2Pi(double x) {
    if (x >= 0) return x - std::trunc(x / 2.0 / Pi) * 2.0 * Pi;
    return x + (1.0 - std::trunc(x / 2.0 / Pi)) * 2.0 * Pi;
}

double ReverseAzimuth(double az) { return Normalize2Pi(az + Pi); }

double AngleDiff(double a, double b) {
    const double r = Normalize2Pi(a - b);
    return r > Pi ? r - 2.0 * Pi : r;
}

double MeanAngle(double a, double b, int unit) {
    if (unit == 0) {
        a = DmsToRad(a);
        b = DmsToRad(b);
    } else if (unit == 1) {
        a = DegToRad(a);
        b = DegToRad(b);
    }
    return Normalize2Pi(a + (b - a) / 2.0);
}

namespace {
// Minute or second field of d.mmss text: a short field is a leading digit, so pad it on the right.
double DmsField(std::string_view text, std::size_t from) {
    std::string field = from < text.size() ? std::string(text.substr(from, 2)) : std::string();
    while (field.size() < 2) field.push_back('0');
    return StrToFloatSafe(field);
}

}  // namespace

bool IsDmsText(std::string_view text) {
    const std::string_view t = TrimBlanks(text);
    // An empty box (a cancelled input) is taken as 0; anything else must be a number.
    if (!t.empty() && !IsNumberText(t)) return false;
    const double v = StrToFloatSafe(t);
    if (v < 0 || v > 360) return false;
    const std::size_t p = t.find('.');
    if (p != std::string_view::npos) {
        if (DmsField(t, p + 1) > 59 || DmsField(t, p + 3) > 59) return false;
    }
    return IsAngle0To360(v);
}

bool IsAngle0To360(double x) { return x >= 0.0 && x < 360.0; }

bool IsZenithOfFace(double x, bool faceLeft) {
    if (!IsAngle0To360(x)) return false;
    return faceLeft ? x <= 180.0 : x >= 180.0;
}

bool IsZenithTextOfFace(std::string_view text, bool faceLeft) {
    return IsDmsText(text) && IsZenithOfFace(StrToFloatSafe(text), faceLeft);
}

bool WithinLimit(double value, double limit) {
    if (value < 0) return false;
    if (limit <= 0) return true;
    return value <= limit;
}
