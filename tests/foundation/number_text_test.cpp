/*
 * Pins the number-text helpers by example: FloatToStrFmt's fixed and shortest forms, its rounding,
 * sign and 15-digit budget, StrToFloatSafe's grammar and limits, the strict integer parsers, and
 * the helpers for padding, cutting, trimming, quoting and point names. Round-trip tests tie writer
 * and reader together. Written text must read back within half a unit of its last place, and
 * WrittenNumber must accept every text the formatter writes, Nan and the infinities included. The
 * locale test restores the C locale before any assertion, so later tests never run under a decimal
 * comma.
 */
#include "foundation/number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "foundation/value_types.h"

namespace {
// One formatter expectation. Width 0 selects the shortest form; any other width selects the fixed
// form with the given decimals.
struct FormatCase {
    double value;
    int width;
    int decimals;
    const char* expected;
};

// EXPECT rather than ASSERT, so every wrong case is reported with its inputs, not just the first.
void ExpectFormats(const FormatCase* begin, const FormatCase* end) {
    for (const FormatCase* c = begin; c != end; ++c) {
        EXPECT_EQ(FloatToStrFmt(c->value, c->width, c->decimals), c->expected)
            << "value " << c->value << " width " << c->width << " decimals " << c->decimals;
    }
}
}  // namespace

TEST(FloatToStrFmt, FixedNotationRounding) {
    // Exact halves round away from zero: 0.5 gives 1, 2.5 gives 3, and -0.5 gives -1, not to even.
    // 0.125, exact in binary, gives 0.13.
    const FormatCase cases[] = {
        {12.3456, 12, 4, "12.3456"},
        {12.3456, 5, 2, "12.35"},   // the size of the width never matters
        {12.3456, 10, 2, "12.35"},
        {12.3456, 6, 2, "12.35"},
        // ties and near-ties of binary fractions
        {0.125, 12, 2, "0.13"},
        {0.045, 12, 2, "0.05"},
        {2.675, 12, 2, "2.67"},
        {1.005, 12, 2, "1.00"},
        {0.009, 12, 2, "0.01"},
        {99.995, 12, 2, "100.00"},
        {12.5, 12, 2, "12.50"},
        {0.5, 12, 0, "1"},
        {2.5, 12, 0, "3"},
        {-0.5, 12, 0, "-1"},
        {1.45, 12, 2, "1.45"},
        // carries through every place
        {9.9999, 12, 2, "10.00"},
        {999.9996, 12, 3, "1000.000"},
        {0.9999999999999999, 12, 2, "1.00"},
        {0.995, 12, 2, "1.00"},
        {0, 12, 4, "0.0000"},
        {7, 12, 0, "7"},
        {-3.25, 12, 1, "-3.3"},
        {1234.5678, 12, 9, "1234.567800000"},
        // more than 15 decimals are written as 15
        {1.0 / 3.0, 12, 20, "0.333333333333333"},
    };
    ExpectFormats(std::begin(cases), std::end(cases));
}

TEST(FloatToStrFmt, SignComesFromTheSignBit) {
    // A value that rounds to zero keeps its minus sign, so -0.004 with 2 decimals writes -0.00,
    // and -0.0 itself writes -0 in the shortest form.
    const FormatCase cases[] = {
        {-0.004, 12, 2, "-0.00"},
        {-0.0, 12, 2, "-0.00"},
        {-0.0, 0, 0, "-0"},
        {-0.004, 12, 0, "-0"},
        {-2.5, 0, 0, "-2.5"},
        {0.0, 0, 0, "0"},
    };
    ExpectFormats(std::begin(cases), std::end(cases));
}

TEST(FloatToStrFmt, FifteenDigitBudget) {
    // In the last case the 16th digit rounds up and carries all the way, turning 17 digits into an
    // 18-digit 1 followed by zeros.
    const FormatCase cases[] = {
        // nine integer digits leave six decimals; the rest are zeros
        {123456789.123456789, 12, 9, "123456789.123457000"},
        // fifteen integer digits leave none: the fraction only rounds
        {123456789012345.625, 12, 2, "123456789012346.00"},
        // past fifteen integer digits the 16th rounds and the rest are zeros
        {12345678901234568.0, 12, 2, "12345678901234600.00"},
        {12345678901234548.0, 12, 0, "12345678901234500"},
        {1e20, 12, 1, "100000000000000000000.0"},
        {99999999999999990.0, 12, 0, "100000000000000000"},
    };
    ExpectFormats(std::begin(cases), std::end(cases));
}

TEST(FloatToStrFmt, ShortestFormWithWidthZero) {
    // Width 0 ignores decimals and drops trailing fraction zeros. 1e-13 needs 13 places and shows,
    // while 1e-16 would need 16, past the 15-place cap, and writes 0.
    const FormatCase cases[] = {
        {12.5, 0, 4, "12.5"},
        {3, 0, 4, "3"},
        {0, 0, 4, "0"},
        {1.0 / 3.0, 0, 4, "0.333333333333333"},
        {0.1 + 0.2, 0, 4, "0.3"},
        {1e-7, 0, 4, "0.0000001"},
        {-2.5, 0, 4, "-2.5"},
        {100, 0, 4, "100"},  // integer zeros stay
        {1e-13, 0, 0, "0.0000000000001"},
        {1e-16, 0, 0, "0"},
        {123456.789, 0, 0, "123456.789"},
    };
    ExpectFormats(std::begin(cases), std::end(cases));
}

TEST(FloatToStrFmt, NanAndInfinities) {
    const double inf = std::numeric_limits<double>::infinity();
    // NoValue() is expected to write Nan like any quiet NaN. Infinities carry an explicit sign in
    // both forms.
    const FormatCase cases[] = {
        {NoValue(), 12, 4, "Nan"},
        {NoValue(), 0, 0, "Nan"},
        {std::numeric_limits<double>::quiet_NaN(), 12, 2, "Nan"},
        {inf, 12, 2, "+Inf"},
        {inf, 0, 0, "+Inf"},
        {-inf, 12, 2, "-Inf"},
        {-inf, 0, 0, "-Inf"},
    };
    ExpectFormats(std::begin(cases), std::end(cases));
}

// Mended: a digit step that reaches exactly 1.0 counted the previous digit twice.
TEST(FloatToStrFmt, DigitStepAtExactlyOne) {
    EXPECT_EQ(FloatToStrFmt(1.095, 12, 2), "1.10");
    // The two-argument overload is expected to write the same text as width 12 with 2 decimals.
    EXPECT_EQ(FloatToStrFmt(1.095, 2), "1.10");
}

// Mended: leading zeros of a small value ran past the decimals asked for.
TEST(FloatToStrFmt, SmallValuesKeepExactlyTheDecimalsAsked) {
    // The threshold is half the last place. 0.0009 is below 0.005 and writes 0.00, while 0.00096
    // is at least 0.0005 and writes 0.001 with 3 decimals.
    const FormatCase cases[] = {
        {0.0004, 12, 2, "0.00"},
        {0.0009, 12, 2, "0.00"},
        {0.00096, 12, 3, "0.001"},
        {0.006, 12, 2, "0.01"},
        {1e-13, 12, 4, "0.0000"},
        {-1e-13, 12, 4, "-0.0000"},
        {0.04, 12, 0, "0"},
        {0.0000004, 12, 6, "0.000000"},
        {0.0000005, 12, 6, "0.000001"},
        {1e-300, 12, 9, "0.000000000"},
    };
    ExpectFormats(std::begin(cases), std::end(cases));
}

// Every written text has exactly k decimals and reads back within half a unit
// of its last place: catches doubled digits, lost carries and runaway zeros.
TEST(FloatToStrFmt, TextReadsBackWithinHalfAUnit) {
    // A fixed seed keeps the 20000 cases the same on every run.
    std::mt19937_64 rng(20240611);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> scale(-8, 9);
    std::uniform_int_distribution<int> places(0, 9);
    for (int i = 0; i < 20000; ++i) {
        // Magnitudes range from 1e-8 to 1e9 times a factor in (-1, 1), both signs.
        const double v = mantissa(rng) * std::pow(10.0, scale(rng));
        const int k = places(rng);
        const std::string t = FloatToStrFmt(v, 12, k);
        const std::size_t point = t.find('.');
        // With k = 0 no point may appear at all. Otherwise exactly k digits must follow it.
        if (k == 0) {
            ASSERT_EQ(point, std::string::npos) << t;
        } else {
            ASSERT_NE(point, std::string::npos) << t;
            ASSERT_EQ(t.size() - point - 1, static_cast<std::size_t>(k)) << v << " -> " << t;
        }
        // unit/2 is the rounding bound, for example 0.005 for k = 2. The (1 + 1e-9) factor absorbs
        // binary error in the read-back.
        const double unit = std::pow(10.0, -k);
        const double back = StrToFloatSafe(t);
        // Past 15 significant digits the budget writes zeros: allow for it.
        const double budget = std::fabs(v) * 1e-14;
        ASSERT_LE(std::fabs(back - v), unit / 2 * (1 + 1e-9) + budget) << v << " k=" << k << " -> " << t;
    }
}

TEST(StrToFloatSafe, Grammar) {
    // With leadingOnly false the whole trimmed text must be a number, or the result is 0. With
    // true the longest numeric prefix is read, so "12.5m" gives 0 and 12.5 respectively. No
    // spelling of NaN or infinity is read.
    const struct { const char* text; bool leadingOnly; double expected; } cases[] = {
        {"", false, 0},
        {"   ", false, 0},
        {" 12.5 ", false, 12.5},
        {"\t12.5\r\n", false, 12.5},
        {"12.5m", false, 0},
        {"12.5m", true, 12.5},
        {"12.5(3", true, 12.5},
        {"123.456789", true, 123.456789},
        {"-12.5abc", true, -12.5},
        {"1e3", true, 1},  // 'e' ends the leading run
        {"1e3", false, 1000},
        {"1E-2", false, 0.01},
        {"1e+2", false, 100},
        {"2.5e-3", false, 0.0025},
        {"1e", false, 0},
        {"1e+", false, 0},
        {"-.5", false, -0.5},
        {".5", false, 0.5},
        {"5.", false, 5},
        {".", false, 0},
        {"-", false, 0},
        {"+7", false, 7},
        {"--1", false, 0},
        {"+-1", false, 0},
        {"1,5", false, 0},
        {"1.2.3", false, 0},
        {"1 2", false, 0},
        {"12.5 m", false, 0},
        {"0x10", false, 0},
        {"Nan", false, 0},
        {"inf", false, 0},
        {"-Inf", false, 0},
        {"2.675", false, 2.675},
        {"0.1", false, 0.1},
        {"-0.3", false, -0.3},
        {"123456789012345", false, 123456789012345.0},
        {"0.123456789012345", false, 0.123456789012345},
        {"0.000000000000000000001", false, 1e-21},
        {"000000000000000000000012.5", false, 12.5},
    };
    for (const auto& c : cases) {
        // EXPECT_EQ on doubles is exact, so "0.1" and "2.675" must read as the same doubles as the
        // compiler's literals.
        EXPECT_EQ(StrToFloatSafe(c.text, c.leadingOnly), c.expected)
            << '"' << c.text << '"' << (c.leadingOnly ? " leading only" : "");
    }
    // -0 equals 0 in the table, so its sign bit is checked separately.
    EXPECT_TRUE(std::signbit(StrToFloatSafe("-0")));
}

// Mended: long mantissas overflowed the integer they were gathered in.
TEST(StrToFloatSafe, LongAndHugeTexts) {
    // Overflow to infinity, underflow and texts over 255 bytes all read as 0, and digits beyond
    // those a double can hold must still round correctly.
    const struct { std::string text; double expected; } cases[] = {
        {"99999999999999999999", 1e20},
        {"12345678901234567890123", 12345678901234567890123.0},
        {"-0.12345678901234567890123", -0.12345678901234567890123},
        {"1234567890.1234567890123e-5", 1234567890.1234567890123e-5},
        {"1e400", 0},   // infinite reads as 0
        {"-1e400", 0},
        {"1e-400", 0},
        {"0e400", 0},
        {"123456789012345678901234567890e999", 0},
        {"1e99999999999999999999", 0},
        {std::string(300, '1'), 0},   // over 255 bytes is unreadable
        {std::string(255, '1'), 0},   // 1.11e254 with 255 digits still reads
    };
    for (const auto& c : cases) {
        // No literal equals the 255-digit value, so it is checked relative to 1.111...e254 to
        // within 1e-15.
        if (c.text.size() == 255) {
            EXPECT_NEAR(StrToFloatSafe(c.text) / 1.1111111111111111e254, 1.0, 1e-15);
            continue;
        }
        // Cutting to 40 characters keeps the 300-byte case's failure message short.
        EXPECT_EQ(StrToFloatSafe(c.text), c.expected) << c.text.substr(0, 40);
    }
}

TEST(StrToFloatSafe, ReadsBackTheShortestForm) {
    const double values[] = {0.1, 12.3456, 1.0 / 3.0, 123456.789, 1e-7, -2.5, 359.5959, 6378137.0};
    for (double v : values) {
        const std::string t = FloatToStrFmt(v, 0, 0);
        EXPECT_NEAR(StrToFloatSafe(t), v, std::fabs(v) * 1e-14) << t;
    }
}

TEST(StrToFloatSafe, IgnoresADecimalCommaLocale) {
    const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8", "ru_RU.UTF-8", "nl_NL.UTF-8"};
    // setlocale with nullptr only queries. The name is copied because a later setlocale call may
    // overwrite the returned string.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    const char* chosen = nullptr;
    for (const char* n : names) {
        // A locale counts only if setlocale accepts it and its decimal point really is a comma.
        if (std::setlocale(LC_ALL, n) && std::localeconv()->decimal_point[0] == ',') {
            chosen = n;
            break;
        }
    }
    // GTEST_SKIP returns from the test, so the saved locale is restored first.
    if (!chosen) {
        std::setlocale(LC_ALL, saved.c_str());
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    const double plain = StrToFloatSafe("12.5");
    const double comma = StrToFloatSafe("12,5");
    const double longText = StrToFloatSafe("0.12345678901234567890123");
    const std::string written = FloatToStrFmt(12.5, 12, 2);
    const std::string shortest = FloatToStrFmt(0.25, 0, 0);
    // Every call above ran under the comma locale, and restoring it before the EXPECTs means no
    // failure path leaves it in effect.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(plain, 12.5) << chosen;
    EXPECT_EQ(comma, 0.0);
    EXPECT_EQ(longText, 0.12345678901234567890123);
    EXPECT_EQ(written, "12.50");
    EXPECT_EQ(shortest, "0.25");
}

TEST(NumberText, IsNumberTextTellsZeroFromUnreadable) {
    // "0" counts as number text even though it reads as 0. "1e400" does not, although the reader
    // also returns 0 for it.
    EXPECT_TRUE(IsNumberText("0"));
    EXPECT_TRUE(IsNumberText(" -0.5 "));
    EXPECT_TRUE(IsNumberText("1e3"));
    EXPECT_FALSE(IsNumberText(""));
    EXPECT_FALSE(IsNumberText("abc"));
    EXPECT_FALSE(IsNumberText("12a"));
    EXPECT_FALSE(IsNumberText("1e400"));
}

// Every text the formatter writes reads back as its value; nothing else reads at all.
TEST(NumberText, WrittenNumberReadsBackWhatTheFormatterWrites) {
    const double inf = std::numeric_limits<double>::infinity();
    // 1e300 and -1.7e308 in fixed form have over 300 integer digits, which is past the reader's
    // 255 bytes.
    for (const double v : {0.0, -0.0, 12.3456, -1013.25, 1e-7, 123456789.123, 1e300, -1.7e308, NoValue(), inf, -inf}) {
        for (const auto& [width, decimals] : {std::pair{12, 4}, std::pair{12, 0}, std::pair{0, 0}}) {
            const std::string text = FloatToStrFmt(v, width, decimals);
            SCOPED_TRACE(text);
            const std::optional<double> back = WrittenNumber(text);
            ASSERT_TRUE(back.has_value());
            // NaN equals nothing, so it is checked with isnan. Texts over 255 bytes must reformat
            // to the same text instead of going through StrToFloatSafe.
            if (std::isnan(v)) EXPECT_TRUE(std::isnan(*back));
            else if (std::isinf(v)) EXPECT_EQ(*back, v);
            else if (text.size() <= 255) EXPECT_EQ(*back, StrToFloatSafe(text));
            else EXPECT_EQ(FloatToStrFmt(*back, width, decimals), text);  // past the reader's 255 bytes
        }
    }
    // Lowercase nan and a signed inf with blanks around them are accepted. An unsigned "inf" is
    // refused below.
    EXPECT_TRUE(std::isnan(WrittenNumber(" nan ").value_or(0.0)));
    EXPECT_EQ(WrittenNumber("+inf"), inf);
    EXPECT_EQ(WrittenNumber("\t-1.5 "), -1.5);
    for (const char* text : {"", " ", "abc", "1.5a", "1,5", "inf", "Infinity", "NaN1", "1e400", "--1", "+-Inf"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(WrittenNumber(text).has_value());
    }
}

TEST(NumberText, LeadingInt) {
    // Only leading digits are read. A sign, a leading blank or anything past 2147483647 gives 0,
    // and reading stops at the first non-digit, so "65535,1" gives 65535.
    const struct { const char* text; int expected; } cases[] = {
        {"", 0}, {"12.5", 12}, {"-3", 0}, {"7abc", 7}, {" 12", 0}, {"00012", 12},
        {"2147483647", 2147483647}, {"2147483648", 0}, {"99999999999999999999999", 0},
        {"0", 0}, {"65535,1", 65535},
    };
    for (const auto& c : cases) EXPECT_EQ(LeadingInt(c.text), c.expected) << '"' << c.text << '"';
}

TEST(NumberText, SubStrEx) {
    // As the cases show, start is 1-based and start 0 takes the last count characters, while a
    // negative start begins at the first. Count 0 runs to the end and a negative count ends at
    // start. Everything is clipped to the text.
    const struct { int start, count; const char* expected; } cases[] = {
        {0, 2, "EF"}, {3, 0, "CDEF"}, {4, -2, "CD"}, {2, 3, "BCD"},
        {0, 10, "ABCDEF"}, {5, 10, "EF"}, {10, 2, ""}, {-1, 3, "ABC"},
        {1, -1, "A"}, {6, -6, "ABCDEF"}, {7, 0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SubStrEx("ABCDEF", c.start, c.count), c.expected) << c.start << "," << c.count;
    }
}

TEST(NumberText, PaddingAndTrailingCharacters) {
    // Mode 4 pads or cuts on the left and mode 3 on the right. An over-long "1234" keeps "234" or
    // "123", and width 0 gives empty.
    EXPECT_EQ(PadText("7", 3, '0', 4), "007");
    EXPECT_EQ(PadText("7", 3, '0', 3), "700");
    EXPECT_EQ(PadText("1234", 3, '0', 3), "123");
    EXPECT_EQ(PadText("1234", 3, '0', 4), "234");
    EXPECT_EQ(PadText("123", 3, '0', 3), "123");
    EXPECT_EQ(PadText("abc", 0, '0', 3), "");
    EXPECT_EQ(RepeatChar('x', 3), "xxx");
    EXPECT_EQ(RepeatChar('x', 0), "");
    // A negative count gives empty rather than failing.
    EXPECT_EQ(RepeatChar('x', -2), "");

    // Without ensure, trailing copies of ch are stripped, but one lone "0" is kept, so "000" gives
    // "0" and "" stays "". With ensure, ch is appended only if it is not already last.
    const struct { const char* text; char ch; bool ensure; const char* expected; } cases[] = {
        {"", '0', false, ""},
        {"0", '0', false, "0"},
        {"000", '0', false, "0"},
        {"12.500", '0', false, "12.5"},
        {"100.", '.', false, "100"},
        {"abc", '/', true, "abc/"},
        {"abc/", '/', true, "abc/"},
        {"", '/', true, "/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrailingChar(c.text, c.ch, c.ensure), c.expected) << '"' << c.text << "\" " << c.ch;
    }
}

TEST(NumberText, NextPointName) {
    // A trailing integer is stepped, and carries lengthen it, so "A9" gives "A10". A negative
    // result joins the name, as in "P-1". With no trailing digits the last byte's code is stepped
    // instead, and an empty name becomes the step itself.
    const struct { std::string name; int step; std::string expected; } cases[] = {
        {"A12", 1, "A13"}, {"A9", 1, "A10"}, {"A09", 1, "A10"}, {"12", 1, "13"},
        {"P1", -2, "P-1"}, {"AB", 1, "AC"}, {"Z", -1, "Y"}, {"", 1, "1"}, {"", -1, "-1"},
        {"A1.5", 1, "A1.5"},              // a point in the tail: unchanged
        {"A.", 1, "A."},
        {"A99999999999", 1, "A99999999999"},  // beyond the integer range: unchanged
        {"A2147483647", 1, "A2147483647"},
        {std::string("A\xFF"), 1, std::string("A\x00", 2)},  // byte code wraps modulo 256
        {std::string("A\x01"), -2, std::string("A\xFF")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NextPointName(c.name, c.step), c.expected) << c.name << " step " << c.step;
    }
}

TEST(NumberText, ListHelpers) {
    // Empty items still get separators, and an empty needle is never found.
    EXPECT_EQ(JoinList({}, ","), "");
    EXPECT_EQ(JoinList({"a"}, ","), "a");
    EXPECT_EQ(JoinList({"a", "", "c"}, ", "), "a, , c");
    EXPECT_TRUE(HasSubStr("abc", "bc"));
    EXPECT_FALSE(HasSubStr("abc", "d"));
    EXPECT_FALSE(HasSubStr("abc", ""));

    const std::vector<std::string> list = {"1.5", "x", " 2 "};
    // Each item is read with blanks trimmed. Unreadable items and indices outside the list give 0.
    EXPECT_EQ(ListFloat(list, 0), 1.5);
    EXPECT_EQ(ListFloat(list, 1), 0.0);
    EXPECT_EQ(ListFloat(list, 2), 2.0);
    EXPECT_EQ(ListFloat(list, -1), 0.0);
    EXPECT_EQ(ListFloat(list, 3), 0.0);

    EXPECT_EQ(RepeatedList(3, "x"), (std::vector<std::string>{"x", "x", "x"}));
    EXPECT_TRUE(RepeatedList(0, "x").empty());
    EXPECT_TRUE(RepeatedList(-1, "x").empty());
    EXPECT_EQ(CopyToStringList(list), list);
}

TEST(NumberText, Utf8CutAndAsciiFolding) {
    // At most max bytes are kept, backing up to a character boundary, so "中文" (3 bytes each) keeps
    // "中" for max 3 to 5. Bytes that do not form UTF-8 are cut plainly.
    const struct { std::string text; std::size_t max; std::string expected; } cases[] = {
        {"abc", 2, "ab"},
        {"abc", 5, "abc"},
        {"中文", 3, "中"},
        {"中文", 4, "中"},
        {"中文", 5, "中"},
        {"中文", 6, "中文"},
        {"a中", 2, "a"},
        {"\xF0\x9F\x98\x80x", 3, ""},      // a 4-byte character never half kept
        {"\xC3\xA9\xC3\xA9", 3, "\xC3\xA9"},
        {"\x80\x80\x80\x80\x80", 2, "\x80\x80"},  // not UTF-8: plain byte cut
    };
    for (const auto& c : cases) EXPECT_EQ(CutUtf8(c.text, c.max), c.expected) << c.text << " / " << c.max;

    // Only a to z change case, and multibyte characters pass through.
    EXPECT_EQ(UpperAscii("p1中z"), "P1中Z");
    EXPECT_TRUE(SameTextAscii("p1", "P1"));
    EXPECT_FALSE(SameTextAscii("\xC3\xA9", "\xC3\x89"));  // é and É are not folded
    EXPECT_FALSE(SameTextAscii("p1", "p12"));
}

TEST(WholeNumbers, IntTextWritesThroughTheFormatter) {
    // Values go through the formatter, so past 15 significant digits the rest become zeros.
    const struct { long long value; const char* expected; } cases[] = {
        {0, "0"}, {7, "7"}, {-12, "-12"}, {2147483647, "2147483647"}, {-2147483648LL, "-2147483648"},
        {123456789012345LL, "123456789012345"},
        {1234567890123456789LL, "1234567890123460000"},  // the formatter's 15 significant digits
    };
    for (const auto& c : cases) EXPECT_EQ(IntText(c.value), c.expected) << c.value;
}

TEST(WholeNumbers, ParseStrictInt) {
    using S = StrictIntStatus;
    constexpr long long kMax = std::numeric_limits<long long>::max();
    constexpr long long kMin = std::numeric_limits<long long>::min();
    // The range is inclusive and covers all of long long. Only an optional sign and digits are
    // allowed, and malformed text is reported as NotANumber before any range check.
    const struct { const char* text; long long lo, hi; S status; long long value; } cases[] = {
        {"0", 0, 255, S::Ok, 0},
        {"255", 0, 255, S::Ok, 255},
        {"+17", 0, 255, S::Ok, 17},
        {"-0", 0, 255, S::Ok, 0},
        {"007", 0, 255, S::Ok, 7},
        {"256", 0, 255, S::OutOfRange, 0},
        {"-1", 0, 255, S::OutOfRange, 0},
        {"99999999999999999999999", 0, 255, S::OutOfRange, 0},
        {"99999999999999999999999x", 0, 255, S::NotANumber, 0},  // malformed wins over too large
        {"", 0, 255, S::NotANumber, 0},
        {"-", 0, 255, S::NotANumber, 0},
        {"+-5", -9, 9, S::NotANumber, 0},
        {" 5", 0, 255, S::NotANumber, 0},  // blanks are the caller's to remove
        {"5 ", 0, 255, S::NotANumber, 0},
        {"1.0", 0, 255, S::NotANumber, 0},
        {"1e3", 0, 9999, S::NotANumber, 0},
        {"9223372036854775807", kMin, kMax, S::Ok, kMax},
        {"-9223372036854775808", kMin, kMax, S::Ok, kMin},
        {"9223372036854775808", kMin, kMax, S::OutOfRange, 0},
        {"-9223372036854775809", kMin, kMax, S::OutOfRange, 0},
    };
    for (const auto& c : cases) {
        // The -42 sentinel shows that v is written only on Ok.
        long long v = -42;
        EXPECT_EQ(ParseStrictInt(c.text, c.lo, c.hi, v), c.status) << '"' << c.text << '"';
        EXPECT_EQ(v, c.status == S::Ok ? c.value : -42) << '"' << c.text << '"';
    }
}

TEST(WholeNumbers, StrictIntOfSettingsTexts) {
    // As the cases show, leading spaces and tabs are allowed but a leading newline or any trailing
    // blank is not, and values must fit in int.
    const struct { const char* text; std::optional<int> expected; } cases[] = {
        {"9600", 9600}, {"  \t-3", -3}, {"+8", 8}, {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"2147483648", std::nullopt}, {"-2147483649", std::nullopt}, {"99999999999", std::nullopt},
        {"", std::nullopt}, {"  ", std::nullopt}, {"12 ", std::nullopt}, {"\n12", std::nullopt},
        {"12a", std::nullopt}, {"0x10", std::nullopt}, {"1.5", std::nullopt}, {"- 1", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(StrictInt(c.text), c.expected) << '"' << c.text << '"';
    // The whole text is quoted inside a fixed message.
    EXPECT_EQ(ConversionErrorText("96 00"), "\"96 00\" is not a valid integer value");
}

TEST(NumberText, TrimTakesBlanksAndControlsOffBothEnds) {
    // Every byte up to 32 is trimmed from both ends. 0x7F and UTF-8 bytes stay, and a text is
    // blank exactly when trimming empties it.
    const struct { const char* text; const char* expected; } cases[] = {
        {"", ""}, {" \t\r\n", ""}, {"  a b  ", "a b"}, {"\x01x\x1f", "x"}, {"x", "x"},
        {"\xE7\x82\xB9 ", "\xE7\x82\xB9"},  // UTF-8 bytes are above 32 and stay
        {"\x7F", "\x7F"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrimBlanks(c.text), c.expected) << '"' << c.text << '"';
        EXPECT_EQ(Trim(c.text), c.expected) << '"' << c.text << '"';
        EXPECT_EQ(IsBlankText(c.text), std::string(c.expected).empty()) << '"' << c.text << '"';
    }
    // The length-3 constructor keeps the NULs, which a plain literal would end at. Trim treats
    // them as controls.
    const std::string withNul("\0a\0", 3);
    EXPECT_EQ(Trim(withNul), "a");
}

TEST(QuoteForMessage, ShortPrintableAndCutAtAWholeCharacter) {
    const std::string forty(40, 'a');
    // At most 40 characters are shown, then "...". A 3-byte Chinese character counts as one.
    // Control bytes, 0x7F and bytes outside valid UTF-8 appear as uppercase \xHH escapes.
    const struct { std::string text; std::string quoted; } cases[] = {
        {"12a", "\"12a\""},
        {"", "\"\""},
        {forty, "\"" + forty + "\""},
        {forty + "b", "\"" + forty + "...\""},
        {std::string("a\0b", 3), "\"a\\x00b\""},
        {"a\tb\r\n\x7f", "\"a\\x09b\\x0D\\x0A\\x7F\""},
        // Chinese characters are 3 bytes each and count as one character.
        {std::string(39, 'x') + "晴天", "\"" + std::string(39, 'x') + "晴...\""},
        {"晴天", "\"晴天\""},
        // Bytes that are not UTF-8: a lone continuation byte, a cut character, an overlong form.
        {"a\xff\x80", "\"a\\xFF\\x80\""},
        {"a\xe6\x99", "\"a\\xE6\\x99\""},
        {"\xc0\xaf", "\"\\xC0\\xAF\""},
    };
    for (const auto& c : cases) EXPECT_EQ(QuoteForMessage(c.text), c.quoted);
    // The second argument sets the character limit. In the megabyte case each of 40 kept bytes
    // grows to a 4-byte escape, and 2 quotes plus 3 dots give the 4*40+5 bound.
    EXPECT_EQ(QuoteForMessage("abcdef", 3), "\"abc...\"");
    // A megabyte of junk still gives a short message.
    EXPECT_LE(QuoteForMessage(std::string(1 << 20, '\0')).size(), 4u * 40 + 5);
}
