#include "foundation/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// The nudge that makes exact binary ties and near-ties round away from zero.
constexpr double kEps = 2.2204460493e-16;
constexpr int kDigitBudget = 15;
constexpr std::size_t kShortTextMax = 255;

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Repeated multiplication by 10.0 is exact up to 1e22, so those come from a table.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

double PowerOfTen(int n) {
    if (n >= 0 && n <= 22) return kExactPowers[n];
    double p = 1.0;
    for (int i = 0; i < n && p != std::numeric_limits<double>::infinity(); ++i) p *= 10.0;
    return p;
}

// Parses t by the reader's grammar; false when t is not a number.
bool ParseNumber(std::string_view t, double& value) {
    value = 0.0;
    if (t.empty() || t.size() > kShortTextMax) return false;
    const char* p = t.data();
    const char* const end = p + t.size();
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    std::int64_t mantissa = 0;
    int significant = 0;  // mantissa digits after the leading zeros
    // A run of digits: leading zeros add nothing, the first 15 significant
    // digits make the mantissa, later ones are only counted.
    const auto digitRun = [&](const char*& q) {
        const char* const start = q;
        if (significant == 0) {
            while (q < end && *q == '0') ++q;
        }
        for (; q < end; ++q) {
            const auto d = static_cast<unsigned>(*q - '0');
            if (d > 9) break;
            if (significant < kDigitBudget) mantissa = mantissa * 10 + d;
            ++significant;
        }
        return static_cast<int>(q - start);
    };
    const int intDigits = digitRun(p);
    int fractionDigits = 0;
    if (p < end && *p == '.') {
        ++p;
        fractionDigits = digitRun(p);
    }
    if (intDigits + fractionDigits == 0) return false;
    int exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool expNegative = false;
        if (p < end && (*p == '+' || *p == '-')) {
            expNegative = *p == '-';
            ++p;
        }
        const char* const expStart = p;
        for (; p < end; ++p) {
            const auto d = static_cast<unsigned>(*p - '0');
            if (d > 9) break;
            if (exponent < 100000) exponent = exponent * 10 + static_cast<int>(d);
        }
        if (p == expStart) return false;
        if (expNegative) exponent = -exponent;
    }
    if (p != end) return false;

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
        if (body.front() == '+') body.remove_prefix(1);
        const auto res = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
        if (res.ec != std::errc() || res.ptr != body.data() + body.size()) return false;
    }
    if (!std::isfinite(v)) return false;
    value = v;
    return true;
}

// The fixed notation as it is written: the digits go straight into the caller's
// buffer, and a decimal carry runs to the left through them. An integer part
// that is all nines and receives a carry gets a new leading '1' (the text after
// it moves on by one byte); a zero integer part stands as '0', so a carry into
// it makes "1". Formatting never allocates.
struct DigitText {
    char* buf;
    std::size_t intAt;   // first integer digit
    std::size_t intLen;  // integer digits (the '0' of a zero integer part included)
    std::size_t len;     // bytes written
    std::size_t decCount = 0;

    std::size_t DecAt() const { return intAt + intLen + 1; }
    void PutDecimal(char c) {
        buf[len++] = c;
        ++decCount;
    }
    void CarryAtEnd() {
        const std::size_t at = DecAt();
        for (std::size_t j = decCount; j-- > 0;) {
            char& c = buf[at + j];
            if (c < '9') { ++c; return; }
            c = '0';
        }
        CarryIntoInteger(intLen);
    }
    // Adds one at integer position pos-1 (pos counts digits from the left).
    void CarryIntoInteger(std::size_t pos) {
        for (std::size_t j = pos; j-- > 0;) {
            char& c = buf[intAt + j];
            if (c < '9') { ++c; return; }
            c = '0';
        }
        std::memmove(buf + intAt + 1, buf + intAt, len - intAt);
        buf[intAt] = '1';
        ++intLen;
        ++len;
    }
};

// std::trunc for values of magnitude below 2^63, by one conversion each way (the
// sign of a zero result is lost, which no caller looks at).
inline double TruncSmall(double x) { return static_cast<double>(static_cast<std::int64_t>(x)); }

// Whole numbers below this have exact digits from plain integer division, the
// same digits the series below gives them.
constexpr double kWholeFastLimit = 1e9;

// Fixed notation with k decimals into buf; returns the length.
std::size_t FixedNotation(char* buf, double value, int k) {
    char* out = buf;
    if (std::signbit(value)) *out++ = '-';
    const double a = std::fabs(value);

    if (a < kWholeFastLimit && a == std::trunc(a)) {
        // A whole number: its digits, then k zeros (nothing can round).
        char tmp[10];
        int len = 0;
        auto u = static_cast<std::uint32_t>(a);
        do {
            tmp[len++] = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u != 0);
        while (len > 0) *out++ = tmp[--len];
        if (k > 0) {
            *out++ = '.';
            for (int i = 0; i < k; ++i) *out++ = '0';
        }
        return static_cast<std::size_t>(out - buf);
    }

    // Integer digits from the most significant, through the series a, a/10, ...
    double series[312];
    int n = 0;
    for (double s = a; s > 1.0 - kEps; s /= 10.0) series[n++] = s;
    DigitText d{buf, static_cast<std::size_t>(out - buf), 0, 0};
    if (n > 0) {
        // Far below the 15th digit of huge values the differences lose all
        // precision; those places are written as '0' anyway, so keep them digits.
        auto put = [&out](double digit) {
            *out++ = static_cast<char>('0' + static_cast<int>(std::clamp(digit, 0.0, 9.0)));
        };
        if (a < 1e18) {
            put(TruncSmall(series[n - 1]));
            for (int i = n - 2; i >= 0; --i) put(TruncSmall(series[i] - 10.0 * TruncSmall(series[i + 1])));
        } else {
            put(std::trunc(series[n - 1]));
            for (int i = n - 2; i >= 0; --i) put(std::trunc(series[i] - 10.0 * std::trunc(series[i + 1])));
        }
        d.intLen = static_cast<std::size_t>(n);
    } else {
        *out++ = '0';
        d.intLen = 1;
    }
    d.len = static_cast<std::size_t>(out - buf);

    if (n > kDigitBudget) {
        const bool roundUp = buf[d.intAt + kDigitBudget] >= '5';
        for (std::size_t j = d.intAt + kDigitBudget; j < d.len; ++j) buf[j] = '0';
        if (roundUp) d.CarryIntoInteger(kDigitBudget);
        if (k > 0) {
            buf[d.len++] = '.';
            for (int i = 0; i < k; ++i) buf[d.len++] = '0';
        }
        return d.len;
    }
    if (k > 0) buf[d.len++] = '.';

    // From here a < 1e15: every trunc below is of a small value.
    double f = n > 0 ? a - TruncSmall(a) : a;
    int D = std::min(k, kDigitBudget - n);

    if (n == 0 && f != 0.0) {
        // Leading zeros count against the decimals asked for, never past them.
        while (f < 0.1 - kEps && D > 0) {
            f *= 10.0;
            d.PutDecimal('0');
            --D;
        }
    }

    if (D >= 0) {
        const double r = 0.5 / PowerOfTen(D);
        f = f + f * kEps;
        if (f >= r) f = f + r;
        if (TruncSmall(f) == 1.0) {
            d.CarryAtEnd();
            f = f - 1.0;
        }
        for (int i = 0; i < D; ++i) {
            f = f >= 1.0 ? (f - TruncSmall(f)) * 10.0 : f * 10.0;
            const int digit = static_cast<int>(f);
            if (digit >= 10) {
                d.CarryAtEnd();
                d.PutDecimal('0');
            } else {
                d.PutDecimal(static_cast<char>('0' + digit));
            }
        }
    }
    while (d.decCount < static_cast<std::size_t>(k)) d.PutDecimal('0');
    return d.len;
}

}  // namespace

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

bool IsNumberText(std::string_view text) {
    double v = 0.0;
    return ParseNumber(TrimBlanks(text), v);
}

bool IsBlankOrNumberText(std::string_view text) { return IsBlankText(text) || IsNumberText(text); }

std::optional<double> WrittenNumber(std::string_view text) {
    const std::string_view t = TrimBlanks(text);
    double v = 0.0;
    if (ParseNumber(t, v)) return v;
    if (t.size() > kShortTextMax) {
        // The fixed notation of a magnitude past 1e250 is longer than the reader takes.
        std::string_view body = t;
        if (body.front() == '-') body.remove_prefix(1);
        const bool plain = !body.empty() && IsDigit(body.front()) &&
                           std::all_of(body.begin(), body.end(), [](char c) { return IsDigit(c) || c == '.'; });
        const auto res = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::fixed);
        if (plain && res.ec == std::errc() && res.ptr == t.data() + t.size() && std::isfinite(v)) return v;
    }
    if (SameTextAscii(t, "Nan")) return std::numeric_limits<double>::quiet_NaN();
    if (SameTextAscii(t, "+Inf")) return std::numeric_limits<double>::infinity();
    if (SameTextAscii(t, "-Inf")) return -std::numeric_limits<double>::infinity();
    return std::nullopt;
}

std::int32_t LeadingInt(std::string_view text) {
    std::int64_t v = 0;
    for (char c : text) {
        if (!IsDigit(c)) break;
        v = v * 10 + (c - '0');
        if (v > std::numeric_limits<std::int32_t>::max()) return 0;
    }
    return static_cast<std::int32_t>(v);
}

std::size_t FloatToStrFmtInto(char* buf, double value, int width, int decimals) {
    if (std::isnan(value)) {
        std::memcpy(buf, "Nan", 3);
        return 3;
    }
    if (std::isinf(value)) {
        std::memcpy(buf, value > 0 ? "+Inf" : "-Inf", 4);
        return 4;
    }
    if (width != 0) return FixedNotation(buf, value, std::clamp(decimals, 0, kDigitBudget));
    std::size_t len = FixedNotation(buf, value, kDigitBudget);
    while (len > 0 && buf[len - 1] == '0') --len;
    if (len > 0 && buf[len - 1] == '.') --len;
    return len;
}

void AppendFloatToStrFmt(std::string& out, double value, int width, int decimals) {
    char buf[kFloatTextMax];
    out.append(buf, FloatToStrFmtInto(buf, value, width, decimals));
}

std::string FloatToStrFmt(double value, int width, int decimals) {
    char buf[kFloatTextMax];
    return std::string(buf, FloatToStrFmtInto(buf, value, width, decimals));
}

std::string FloatToStrFmt(double value, int decimals) { return FloatToStrFmt(value, 12, decimals); }

// ---- whole numbers ---------------------------------------------------------------

std::string IntText(long long value) { return FloatToStrFmt(static_cast<double>(value), 12, 0); }

StrictIntStatus ParseStrictInt(std::string_view text, long long lo, long long hi, long long& value) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return StrictIntStatus::NotANumber;
    // The magnitude stops growing past 2^63; the digits are still checked, so a
    // malformed text is never reported as merely too large.
    constexpr std::uint64_t kCap = std::uint64_t{1} << 63;
    std::uint64_t magnitude = 0;
    bool tooBig = false;
    for (char c : text) {
        if (!IsDigit(c)) return StrictIntStatus::NotANumber;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (magnitude > (kCap - digit) / 10) tooBig = true;
        if (!tooBig) magnitude = magnitude * 10 + digit;
    }
    if (tooBig || (!negative && magnitude == kCap)) return StrictIntStatus::OutOfRange;
    const long long v = !negative             ? static_cast<long long>(magnitude)
                        : magnitude == kCap   ? std::numeric_limits<long long>::min()
                                              : -static_cast<long long>(magnitude);
    if (v < lo || v > hi) return StrictIntStatus::OutOfRange;
    value = v;
    return StrictIntStatus::Ok;
}

std::optional<int> StrictInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    long long v = 0;
    if (ParseStrictInt(text.substr(i), std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), v) !=
        StrictIntStatus::Ok)
        return std::nullopt;
    return static_cast<int>(v);
}

std::string ConversionErrorText(std::string_view text) {
    return "\"" + std::string(text) + "\" is not a valid integer value";
}

// ---- text ----------------------------------------------------------------------

std::string_view TrimBlanks(std::string_view text) noexcept {
    while (!text.empty() && IsBlankOrControl(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlankOrControl(text.back())) text.remove_suffix(1);
    return text;
}

std::string Trim(std::string_view text) { return std::string(TrimBlanks(text)); }

bool IsBlankText(std::string_view text) noexcept { return TrimBlanks(text).empty(); }

namespace {
// Substring by 1-based start; a start before 1 counts as 1, a count past the end stops there.
std::string Copy(std::string_view text, long long start, long long count) {
    if (start < 1) start = 1;
    if (count <= 0 || start > static_cast<long long>(text.size())) return {};
    return std::string(text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count)));
}
}  // namespace

std::string SubStrEx(std::string_view text, int start, int count) {
    const long long len = static_cast<long long>(text.size());
    if (start == 0) {
        if (count <= 0) return {};
        return count >= len ? std::string(text) : std::string(text.substr(static_cast<std::size_t>(len - count)));
    }
    if (count == 0) return Copy(text, start, len);
    if (count < 0) {
        const long long n = -static_cast<long long>(count);
        return Copy(text, static_cast<long long>(start) - n + 1, n);
    }
    return Copy(text, start, count);
}

std::string RepeatChar(char ch, int n) {
    return n < 1 ? std::string() : std::string(static_cast<std::size_t>(n), ch);
}

std::string PadText(std::string_view text, int width, char padChar, int mode) {
    if (width <= 0) return {};
    const std::size_t w = static_cast<std::size_t>(width);
    const bool right = mode == 4;
    if (text.size() >= w) return std::string(right ? text.substr(text.size() - w) : text.substr(0, w));
    const std::string pad(w - text.size(), padChar);
    return right ? pad + std::string(text) : std::string(text) + pad;
}

std::string TrailingChar(std::string_view text, char ch, bool ensure) {
    std::string t(text);
    if (ensure) {
        if (t.empty() || t.back() != ch) t.push_back(ch);
        return t;
    }
    while (t.size() > 1 && t.back() == ch) t.pop_back();
    return t;
}

bool HasSubStr(std::string_view text, std::string_view sub) {
    return !sub.empty() && text.find(sub) != std::string_view::npos;
}

std::string NextPointName(std::string_view name, int step) {
    std::string n = name.empty() ? std::string("0") : std::string(name);
    const char last = n.back();
    if (IsDigit(last) || last == '.') {
        std::size_t runStart = n.size();
        while (runStart > 0 && (IsDigit(n[runStart - 1]) || n[runStart - 1] == '.')) --runStart;
        const std::string_view run = std::string_view(n).substr(runStart);
        if (run.find('.') != std::string_view::npos) return n;
        std::int64_t v = 0;
        for (char c : run) {
            v = v * 10 + (c - '0');
            if (v > std::numeric_limits<std::int32_t>::max()) return n;
        }
        const std::int64_t next = v + step;
        if (next < std::numeric_limits<std::int32_t>::min() || next > std::numeric_limits<std::int32_t>::max()) return n;
        return n.substr(0, runStart) + IntText(next);
    }
    const int code = (static_cast<unsigned char>(last) + step % 256 + 256) % 256;
    n.back() = static_cast<char>(code);
    return n;
}

std::string JoinList(const std::vector<std::string>& list, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) out += separator;
        out += list[i];
    }
    return out;
}

double ListFloat(const std::vector<std::string>& list, int i) {
    if (i < 0 || static_cast<std::size_t>(i) >= list.size()) return 0.0;
    return StrToFloatSafe(list[static_cast<std::size_t>(i)]);
}

std::vector<std::string> CopyToStringList(const std::vector<std::string>& list) { return list; }

std::vector<std::string> RepeatedList(int n, std::string_view text) {
    if (n <= 0) return {};
    return std::vector<std::string>(static_cast<std::size_t>(n), std::string(text));
}

std::string CutUtf8(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    // Back up from the first byte that does not fit to the start of its character.
    std::size_t cut = maxBytes;
    std::size_t back = 0;
    while (cut > 0 && back < 3 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
        ++back;
    }
    if (back == 0) return std::string(text.substr(0, maxBytes));
    const unsigned char lead = static_cast<unsigned char>(text[cut]);
    std::size_t len = 0;
    if ((lead & 0xE0) == 0xC0) len = 2;
    else if ((lead & 0xF0) == 0xE0) len = 3;
    else if ((lead & 0xF8) == 0xF0) len = 4;
    // Only a lead byte whose character runs past the limit is dropped; anything
    // else is not UTF-8 and is cut as plain bytes.
    if (len > back && cut + len > maxBytes) return std::string(text.substr(0, cut));
    return std::string(text.substr(0, maxBytes));
}

namespace {
// Length of the valid UTF-8 character at text[i]; 0 when none starts there.
std::size_t Utf8CharLength(std::string_view text, std::size_t i) {
    const auto b = static_cast<unsigned char>(text[i]);
    std::size_t len = 0;
    std::uint32_t cp = 0;
    if (b < 0x80) return 1;
    if ((b & 0xE0) == 0xC0) len = 2, cp = b & 0x1F;
    else if ((b & 0xF0) == 0xE0) len = 3, cp = b & 0x0F;
    else if ((b & 0xF8) == 0xF0) len = 4, cp = b & 0x07;
    else return 0;
    if (i + len > text.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto c = static_cast<unsigned char>(text[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}
}  // namespace

std::string QuoteForMessage(std::string_view text, std::size_t maxChars) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "\"";
    std::size_t chars = 0;
    std::size_t i = 0;
    while (i < text.size() && chars < maxChars) {
        const auto b = static_cast<unsigned char>(text[i]);
        const std::size_t len = Utf8CharLength(text, i);
        if (len == 0 || b < 0x20 || b == 0x7F) {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 0x0F];
            ++i;
        } else {
            out.append(text.substr(i, len));
            i += len;
        }
        ++chars;
    }
    if (i < text.size()) out += "...";
    out += '"';
    return out;
}

std::string UpperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

bool SameTextAscii(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}
