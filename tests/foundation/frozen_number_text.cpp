/*
 * Formats doubles as fixed-point decimal text, parses such text back, and reads d.mmss angles as
 * degrees, keeping at most 15 significant digits each way. FloatToStrFmt hands the decimal count
 * to FixedNotation, which builds integer digits by repeated division by ten and decimals by
 * repeated multiplication, with DigitText carrying any round-up. StrToFloatSafe trims the text and
 * lets ParseNumber scale an integer mantissa itself, or hand the text to std::from_chars past 15
 * digits. DmsToDeg prints an angle with 9 decimals and parses its fields back out of that text.
 */
#include "frozen_number_text.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <limits>
#include <vector>

#include "foundation/number_text.h"

namespace frozen {
namespace {

constexpr double kEps = 2.2204460493e-16;
// Significant digits kept in both directions: an int64 mantissa holds 15 digits exactly and a
// double keeps 15 decimal digits without loss.
constexpr int kDigitBudget = 15;

double PowerOfTen(int n) {
    double p = 1.0;
    for (int i = 0; i < n && p != std::numeric_limits<double>::infinity(); ++i) p *= 10.0;
    return p;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr std::size_t kShortTextMax = 255;

// Accepts an optional sign, digits with at most one point, and an optional exponent, with no
// blanks; any failure returns false with value left at 0. For "12.50e1" the mantissa is 1250,
// fractionDigits 2 and exponent 1, so the power is -1 and the result is 125.
bool ParseNumber(std::string_view t, double& value) {
    value = 0.0;
    if (t.empty() || t.size() > kShortTextMax) return false;
    std::size_t i = 0;
    bool negative = false;
    if (t[i] == '+' || t[i] == '-') {
        negative = t[i] == '-';
        ++i;
    }
    std::int64_t mantissa = 0;
    int significant = 0;   // mantissa digits after the leading zeros
    int fractionDigits = 0;
    int digits = 0;
    for (; i < t.size() && IsDigit(t[i]); ++i, ++digits) {
        if (significant > 0 || t[i] != '0') ++significant;
        if (significant <= kDigitBudget) mantissa = mantissa * 10 + (t[i] - '0');
    }
    if (i < t.size() && t[i] == '.') {
        ++i;
        for (; i < t.size() && IsDigit(t[i]); ++i, ++digits, ++fractionDigits) {
            if (significant > 0 || t[i] != '0') ++significant;
            if (significant <= kDigitBudget) mantissa = mantissa * 10 + (t[i] - '0');
        }
    }
    if (digits == 0) return false;
    int exponent = 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
            expNegative = t[i] == '-';
            ++i;
        }
        int expDigits = 0;
        for (; i < t.size() && IsDigit(t[i]); ++i, ++expDigits) {
            // The exponent stops growing at 100000, so a long run of exponent digits cannot
            // overflow int; on the integer path such a power already gives infinity or zero.
            if (exponent < 100000) exponent = exponent * 10 + (t[i] - '0');
        }
        if (expDigits == 0) return false;
        if (expNegative) exponent = -exponent;
    }
    if (i != t.size()) return false;

    double v;
    if (significant <= kDigitBudget) {
        // One integer scaled once: the nearest double for the texts files hold.
        const int power = exponent - fractionDigits;
        v = static_cast<double>(mantissa);
        // A zero mantissa stays zero whatever the exponent (no 0 * inf).
        if (mantissa != 0 && power < 0) v /= PowerOfTen(-power);
        else if (mantissa != 0 && power > 0) v *= PowerOfTen(power);
        if (negative) v = -v;
    } else {
        // Longer mantissas would overflow the integer: let the library round them.
        std::string_view body = t;
        // from_chars accepts a leading '-' but not a '+', so only a plus is stripped.
        if (body.front() == '+') body.remove_prefix(1);
        const auto res = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
        if (res.ec != std::errc() || res.ptr != body.data() + body.size()) return false;
    }
    if (!std::isfinite(v)) return false;
    value = v;
    return true;
}

struct DigitText {
    std::string intDigits;
    std::string decimals;

    // Adds one unit in the last decimal place, turning trailing nines to zeros; if every decimal
    // was 9 the carry enters the integer digits, so "1" and "99" become "2" and "00".
    void CarryAtEnd() {
        if (!decimals.empty()) {
            for (std::size_t j = decimals.size(); j-- > 0;) {
                if (decimals[j] < '9') { ++decimals[j]; return; }
                decimals[j] = '0';
            }
        }
        CarryIntoInteger(intDigits.size());
    }
    // Adds one at position pos - 1, moving left over nines; "99" becomes "100" and an empty string
    // becomes "1".
    void CarryIntoInteger(std::size_t pos) {
        for (std::size_t j = pos; j-- > 0;) {
            if (intDigits[j] < '9') { ++intDigits[j]; return; }
            intDigits[j] = '0';
        }
        intDigits.insert(intDigits.begin(), '1');
    }
};

std::string FixedNotation(double value, int k) {
    std::string out;
    if (std::signbit(value)) out.push_back('-');
    const double a = std::fabs(value);
    DigitText d;

    std::vector<double> series;
    // series holds a, a/10, a/100 and so on while above 1 - eps, so its length is the integer
    // digit count: 345.6 gives 345.6, 34.56, 3.456 and n = 3.
    for (double s = a; s > 1.0 - kEps; s /= 10.0) series.push_back(s);
    const int n = static_cast<int>(series.size());
    if (n > 0) {
        auto put = [&d](double digit) {
            d.intDigits.push_back(static_cast<char>('0' + static_cast<int>(std::clamp(digit, 0.0, 9.0))));
        };
        put(std::trunc(series[n - 1]));
        // Each digit is the truncated series value minus ten times the next one's: 345 - 340 = 5,
        // 34 - 30 = 4; the clamp keeps a rounding slip inside 0..9.
        for (int i = n - 2; i >= 0; --i) put(std::trunc(series[i] - 10.0 * std::trunc(series[i + 1])));
    }

    // Past 15 integer digits the 16th digit decides rounding, later ones become 0 and every
    // decimal is written as 0.
    if (n > kDigitBudget) {
        const bool roundUp = d.intDigits[kDigitBudget] >= '5';
        for (std::size_t j = kDigitBudget; j < d.intDigits.size(); ++j) d.intDigits[j] = '0';
        if (roundUp) d.CarryIntoInteger(kDigitBudget);
        out += d.intDigits;
        if (k > 0) out += '.' + std::string(static_cast<std::size_t>(k), '0');
        return out;
    }

    double f = n > 0 ? a - std::trunc(a) : a;
    // Only D decimals are computed, so integer and decimal digits total at most 15; the rest are
    // padded with zeros. With n = 3 and k = 15, D is 12.
    int D = std::min(k, kDigitBudget - n);

    if (n == 0 && f != 0.0) {
        while (f < 0.1 - kEps && D > 0) {
            f *= 10.0;
            d.decimals.push_back('0');
            --D;
        }
    }

    if (D >= 0) {
        const double r = 0.5 / PowerOfTen(D);
        // The nudge lets a fraction stored a hair below a half still round up. For 2.5 with k = 0,
        // r is 0.5, f becomes just above 1, and the integer carries from 2 to 3.
        f = f + f * kEps;
        if (f >= r) f = f + r;
        // Rounding reached 1, so it carries into the integers: 0.96 with one decimal gives integer
        // "1" and f 0.01, printed as "1.0".
        if (std::trunc(f) == 1.0) {
            d.CarryAtEnd();
            f = f - std::trunc(f);
        }
        for (int i = 0; i < D; ++i) {
            f = f >= 1.0 ? (f - std::trunc(f)) * 10.0 : f * 10.0;
            const int digit = static_cast<int>(std::trunc(f));
            if (digit >= 10) {
                d.CarryAtEnd();
                d.decimals.push_back('0');
            } else {
                d.decimals.push_back(static_cast<char>('0' + digit));
            }
        }
    }
    while (static_cast<int>(d.decimals.size()) < k) d.decimals.push_back('0');

    out += d.intDigits.empty() ? std::string("0") : d.intDigits;
    if (k > 0) out += '.' + d.decimals;
    return out;
}

}  // namespace

// width is only tested against 0 and pads nothing. A nonzero width prints decimals clamped to
// 0..15; zero prints 15 decimals and strips trailing zeros and the point, so 0.25 gives "0.25",
// 100 gives "100" and -0.0 gives "-0".
std::string FloatToStrFmt(double value, int width, int decimals) {
    if (std::isnan(value)) return "Nan";
    if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
    if (width != 0) return FixedNotation(value, std::clamp(decimals, 0, kDigitBudget));
    std::string t = FixedNotation(value, kDigitBudget);
    while (!t.empty() && t.back() == '0') t.pop_back();
    if (!t.empty() && t.back() == '.') t.pop_back();
    return t;
}

// Any text ParseNumber refuses yields 0.0, the same as "0". leadingOnly keeps just the opening run
// of digits, '-' and '.', so "12.5kg" reads 12.5 and "1e3" reads 1.
double StrToFloatSafe(std::string_view text, bool leadingOnly) {
    std::string_view t = TrimBlanks(text);
    if (leadingOnly) {
        std::size_t run = 0;
        while (run < t.size() && (t[run] == '-' || t[run] == '.' || IsDigit(t[run]))) ++run;
        t = t.substr(0, run);
    }
    double v = 0.0;
    return ParseNumber(t, v) ? v : 0.0;
}

// Reads d.mmss as degrees: the magnitude is printed with 9 decimals, cut into fields, and the sign
// is put back. 12.3045 prints as "12.304500000", giving 12 + 30/60 + 45.00000/3600 = 12.5125;
// non-finite input is returned as is.
double DmsToDeg(double x) {
    if (!std::isfinite(x)) return x;
    double s = 1.0;
    if (x < 0) {
        s = -1.0;
        x = std::fabs(x);
    }
    const std::string t = frozen::FloatToStrFmt(x, 12, 9);
    const std::size_t p = t.find('.');
    if (p == std::string::npos) return s * frozen::StrToFloatSafe(t);
    const double degrees = frozen::StrToFloatSafe(t.substr(0, p));
    const double minutes = frozen::StrToFloatSafe(t.substr(p + 1, 2));
    const double seconds = frozen::StrToFloatSafe(t.substr(p + 3, 2) + "." + t.substr(p + 5, 5));
    return s * ((degrees + minutes / 60.0) + seconds / 3600.0);
}

}  // namespace frozen
