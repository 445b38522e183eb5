// The formatter and the d.mmss reading against their frozen copies: every byte
// of every file rests on them, so the faster cores must give the same text and
// the same bits for every value.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "foundation/angles.h"
#include "foundation/number_text.h"
#include "frozen_number_text.h"

namespace {

constexpr int kWidths[] = {12, 0};

std::uint64_t Bits(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Every width form and decimal count the callers use (and 15, the cap, and 20, past it).
void ExpectSameText(double v, int& failures) {
    for (int width : kWidths) {
        for (int decimals : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 20}) {
            if (width == 0 && decimals > 0) break;  // decimals do not matter without a width
            const std::string now = FloatToStrFmt(v, width, decimals);
            const std::string was = frozen::FloatToStrFmt(v, width, decimals);
            if (now != was && ++failures <= 20) {
                ADD_FAILURE() << "value " << std::hexfloat << v << " width " << width << " decimals " << decimals
                              << ": \"" << now << "\", was \"" << was << "\"";
            }
            std::string appended = "x,";
            AppendFloatToStrFmt(appended, v, width, decimals);
            if (appended != "x," + was && ++failures <= 20) {
                ADD_FAILURE() << "appended " << std::hexfloat << v << ": \"" << appended << "\"";
            }
        }
    }
}

void ExpectSameDegrees(double x, int& failures) {
    const double now = DmsToDeg(x);
    const double was = frozen::DmsToDeg(x);
    if (Bits(now) != Bits(was) && !(std::isnan(now) && std::isnan(was)) && ++failures <= 20) {
        ADD_FAILURE() << "DmsToDeg(" << std::hexfloat << x << ") = " << now << ", was " << was;
    }
}

void AddWithNeighbours(std::vector<double>& values, double v) {
    values.push_back(v);
    values.push_back(std::nextafter(v, -INFINITY));
    values.push_back(std::nextafter(v, INFINITY));
    values.push_back(-v);
}

std::vector<double> FormatterTable() {
    std::vector<double> values;
    std::mt19937_64 rng(19);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    // Random values across the magnitudes files hold and far beyond.
    for (int e = -20; e <= 40; ++e) {
        for (int i = 0; i < 600; ++i) values.push_back(unit(rng) * std::pow(10.0, e));
    }
    // Decimal texts as the readers give them back, and a hair on either side.
    for (int d = 0; d <= 9; ++d) {
        const double scale = std::pow(10.0, d);
        for (int i = 0; i < 800; ++i) {
            const double m = std::floor(std::fabs(unit(rng)) * 1e6);
            AddWithNeighbours(values, m / scale);
            // Ties of the next place: ...5 one decimal further, and two ulps off.
            const double tie = (2.0 * m + 1.0) / (2.0 * scale);
            AddWithNeighbours(values, tie);
            AddWithNeighbours(values, std::nextafter(std::nextafter(tie, INFINITY), INFINITY));
        }
    }
    // Known hard cases: halves that binary holds a hair off, and roundings that carry into a new digit.
    for (double v : {0.125, 0.045, 2.675, 1.005, 0.009, 99.995, 12.5, 0.5, 2.5, 9.9999, 999.9996,
                     0.9999999999999999, 0.995, 1.45, 0.1 + 0.2, 1.0 / 3.0, 2.0 / 3.0, 1e-7, 0.05, 0.95})
        AddWithNeighbours(values, v);
    // Whole numbers: small ones all, then around every power of ten and the fast limit.
    for (int i = 0; i <= 20000; ++i) values.push_back(i);
    for (double p = 1; p < 1e20; p *= 10) {
        for (double k = -3; k <= 3; ++k) AddWithNeighbours(values, p + k);
    }
    std::uniform_int_distribution<std::int64_t> big(0, 4000000000LL);
    for (int i = 0; i < 20000; ++i) AddWithNeighbours(values, static_cast<double>(big(rng)));
    for (double v : {999999999.0, 1e9, 1e9 + 1, 2147483647.0, 4294967295.0, 4294967296.0, 9007199254740992.0,
                     999999999999999.0, 1e15, 9999999999999999.0})
        AddWithNeighbours(values, v);
    // Integer parts past the 15-digit budget, and the largest values.
    for (double v : {1e15 + 0.5, 1234567890123456.7, 5555555555555555.0, 9.5e15, 1e16, 1e35, 1e36, 1e100, 1e300,
                     std::numeric_limits<double>::max()})
        AddWithNeighbours(values, v);
    // Zeros, the smallest values, NaN and the infinities.
    for (double v : {0.0, -0.0, std::numeric_limits<double>::min(), std::numeric_limits<double>::denorm_min(), 1e-300,
                     std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
                     std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()})
        values.push_back(v);
    return values;
}

}  // namespace

TEST(FormatterExactness, SameTextAsTheFrozenFormatter) {
    int failures = 0;
    const std::vector<double> values = FormatterTable();
    for (double v : values) ExpectSameText(v, failures);
    EXPECT_EQ(failures, 0) << "of " << values.size() << " values";
}

TEST(FormatterExactness, SameDegreesAsTheFrozenDmsReading) {
    int failures = 0;
    std::vector<double> values;
    // Every whole d.mmss of the first and the last degrees of the turn and around
    // the quarters, with the neighbours of each; every minute of every degree.
    for (int d = 0; d <= 400; ++d) {
        const bool fullGrid = d <= 2 || (d >= 88 && d <= 91) || (d >= 179 && d <= 181) || (d >= 269 && d <= 271) ||
                              d >= 358;
        for (int m = 0; m <= 60; ++m) {
            for (int s = 0; s <= 60; ++s) {
                if (!fullGrid && s != 0 && s != 59 && s != 60) continue;
                AddWithNeighbours(values, std::stod(std::to_string(d) + "." + (m < 10 ? "0" : "") +
                                                    std::to_string(m) + (s < 10 ? "0" : "") + std::to_string(s)));
            }
        }
    }
    // Seconds with their fraction, as a file gives them back, and a hair from a
    // tie of the 9th decimal.
    std::mt19937_64 rng(1904);
    std::uniform_real_distribution<double> turn(0.0, 360.0);
    for (int i = 0; i < 40000; ++i) {
        const double v = StrToFloatSafe(FloatToStrFmt(RadToDms(turn(rng) * Pi / 180.0), 12, 5 + i % 5));
        AddWithNeighbours(values, v);
        const double tie = (std::floor(v * 1e9) + 0.5) / 1e9;
        AddWithNeighbours(values, tie);
    }
    for (double v : {59.5959999995, 0.0059999999995, 359.5959999995, 12.6, 12.3456, 1e15, 1234567890123456.5, 1e20,
                     1e300, 0.0, -0.0, std::numeric_limits<double>::denorm_min(),
                     std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()})
        AddWithNeighbours(values, v);
    for (double x : values) ExpectSameDegrees(x, failures);
    EXPECT_EQ(failures, 0) << "of " << values.size() << " values";
}

// The reader and the formatter take powers of ten up to 1e22 from a table of
// literals; that holds only while repeated multiplication by 10.0 is exact.
TEST(FormatterExactness, PowersOfTenByMultiplicationAreTheLiterals) {
    double p = 1.0;
    for (int n = 0; n <= 22; ++n) {
        EXPECT_EQ(Bits(p), Bits(std::stod("1e" + std::to_string(n)))) << n;
        p *= 10.0;
    }
    // Texts whose scaling uses every table entry read as the division by the product.
    for (int k = 0; k <= 22; ++k) {
        double q = 1.0;
        for (int i = 0; i < k; ++i) q *= 10.0;
        const std::string digits = "123456789012345";
        const std::string text = k < 15 ? digits.substr(0, 15 - k) + "." + digits.substr(15 - k)
                                        : "0." + std::string(static_cast<std::size_t>(k - 15), '0') + digits;
        EXPECT_EQ(Bits(StrToFloatSafe(text)), Bits(123456789012345.0 / q)) << text;
        EXPECT_EQ(Bits(StrToFloatSafe("7e" + std::to_string(k))), Bits(7.0 * q)) << k;
    }
}

TEST(FormatterExactness, ReaderGivesTheSameBitsAsTheFrozenReader) {
    std::vector<std::string> texts;
    // Every text the formatter writes for the value table.
    for (double v : FormatterTable()) {
        for (int decimals : {0, 2, 4, 5, 6, 9}) texts.push_back(FloatToStrFmt(v, 12, decimals));
        texts.push_back(FloatToStrFmt(v, 0, 0));
    }
    // The grammar's corners, blanks, junk and lengths.
    for (const char* t : {"", " ", "12.5", " 12.5 ", "\t-3\r\n", "+7", "-", "+", ".", ".5", "5.", "-.5", "+.5e1", "1e3",
                          "1E-3", "1e", "1e+", "1e-", "2.5e+22", "1e23", "1e-23", "1e400", "-1e400", "1e-400", "12,5",
                          "+-5", "--5", "1.2.3", "0x10", "Nan", "+Inf", "-Inf", "12.5m", "1 2", "000123.4500",
                          "0.000000000000000000001234", "1234567890123456", "12345678901234567890.5",
                          "0.12345678901234567890", "00000000000000000001", "-0", "-0.000", "9e99999999999"})
        texts.push_back(t);
    texts.push_back(std::string(255, '1'));
    texts.push_back(std::string(256, '1'));
    texts.push_back("0." + std::string(253, '0'));
    texts.push_back("0." + std::string(254, '0'));
    int failures = 0;
    for (const std::string& t : texts) {
        for (bool leadingOnly : {false, true}) {
            const double now = StrToFloatSafe(t, leadingOnly);
            const double was = frozen::StrToFloatSafe(t, leadingOnly);
            if (Bits(now) != Bits(was) && ++failures <= 20)
                ADD_FAILURE() << "\"" << t << "\" leadingOnly " << leadingOnly << ": " << now << ", was " << was;
        }
        // A text inside a longer line, as the reader sees fields.
        const std::string line = "x," + t + ",y";
        if (Bits(StrToFloatSafe(std::string_view(line).substr(2, t.size()))) != Bits(frozen::StrToFloatSafe(t)) &&
            ++failures <= 20)
            ADD_FAILURE() << "field \"" << t << "\"";
    }
    EXPECT_EQ(failures, 0) << "of " << texts.size() << " texts";
}
