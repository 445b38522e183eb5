#pragma once
// The one number formatter and the one tolerant number reader of every file,
// protocol and grid, and the small text helpers shared by file and protocol code.
// Text is UTF-8 in std::string; positions are 1-based byte positions.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// ---- numbers -----------------------------------------------------------------

// Reads a decimal number: optional sign, digits with an optional '.', optional
// exponent; blanks and control characters around it are ignored, the point is
// always '.', whatever the locale. Anything else, text over 255 bytes, and values
// that come out infinite or NaN read as 0.
// leadingOnly: read only the leading run of '-', '.' and digits ("12.5(3" -> 12.5).
double StrToFloatSafe(std::string_view text, bool leadingOnly = false);

// True when the text (blanks and control characters around it ignored) is a
// number by the reader's grammar with a finite value. Lets callers tell a
// written 0 from unreadable text.
bool IsNumberText(std::string_view text);

// A typed box that holds either nothing (it then reads as 0) or a number: what a box that
// is read as a number may hold without misleading the reader.
bool IsBlankOrNumberText(std::string_view text);

// The strict reading of a number field the program wrote itself: every text the formatter
// below writes reads back as its value: a number by the reader's grammar (blanks and
// control characters around it ignored), the fixed notation of a magnitude too long for it
// (past 1e250), and the texts of the values no decimal text holds, "Nan" and "+Inf"/"-Inf"
// (letter case ignored). Nothing for any other text, the empty text included.
std::optional<double> WrittenNumber(std::string_view text);

// The leading run of digits as a 32-bit integer ("12.5" -> 12, "-3" -> 0,
// " 12" -> 0). A run beyond the 32-bit range gives 0.
std::int32_t LeadingInt(std::string_view text);

// Writes a number, never with blanks, never through the locale.
//   width != 0: fixed notation with exactly `decimals` decimals (0..15, more is
//               taken as 15; no point with 0). The size of width does not matter.
//   width == 0: shortest form: 15 decimals with trailing zeros and point removed
//               (12.5, 3, 0.333333333333333); decimals is ignored.
// At most 15 significant digits are computed; later places are written as '0'.
// A set sign bit always gives '-' ("-0.00"). NaN gives "Nan", infinities "+Inf"/"-Inf".
std::string FloatToStrFmt(double value, int width, int decimals);

// The same text written into buf, which must hold kFloatTextMax bytes; returns
// its length. No allocation: for lines built field by field and for DmsToDeg.
inline constexpr std::size_t kFloatTextMax = 352;
std::size_t FloatToStrFmtInto(char* buf, double value, int width, int decimals);
// The same text appended to out.
void AppendFloatToStrFmt(std::string& out, double value, int width, int decimals);

// The usual call: fixed notation with `decimals` decimals (same as width 12).
// For the shortest form call FloatToStrFmt(value, 0, 0).
std::string FloatToStrFmt(double value, int decimals);

// ---- whole numbers -----------------------------------------------------------

// A whole number as decimal text, through the formatter with no decimals ("-12").
// Values past 15 significant digits are written as the formatter writes them.
std::string IntText(long long value);

enum class StrictIntStatus { Ok, NotANumber, OutOfRange };

// The strict reading of a whole number: an optional sign, then one or more decimal
// digits and nothing else, no blanks either. NotANumber for any other text, even when
// its digits would also be out of range; OutOfRange when the value is outside
// [lo, hi] or beyond 64 bits. value is set only on Ok.
StrictIntStatus ParseStrictInt(std::string_view text, long long lo, long long hi, long long& value);

// The strict whole-number reading of settings texts: blanks and TABs
// before the number are allowed, then ParseStrictInt in the 32-bit range. Nothing for
// any other text (blanks after the number included).
std::optional<int> StrictInt(std::string_view text);

// The message shown when a settings text fails StrictInt, in these exact words:
// "\"12a\" is not a valid integer value".
std::string ConversionErrorText(std::string_view text);

// ---- text --------------------------------------------------------------------

// The text without the bytes 0..32 (blanks and control characters) at both ends. The
// view points into text, so it must not outlive it; Trim gives an owned copy.
std::string_view TrimBlanks(std::string_view text) noexcept;
std::string Trim(std::string_view text);

// True when the text holds nothing but bytes 0..32.
bool IsBlankText(std::string_view text) noexcept;

// start 0: the last count bytes; count 0: from start to the end; count < 0: the
// |count| bytes ending at start; otherwise count bytes from start. Clipped.
std::string SubStrEx(std::string_view text, int start, int count);

// n copies of ch; empty when n < 1.
std::string RepeatChar(char ch, int n);

// mode 3: left-aligned (pad right / keep the first width bytes);
// mode 4: right-aligned (pad left / keep the last width bytes).
std::string PadText(std::string_view text, int width, char padChar, int mode);

// ensure: append ch unless text already ends with it. Otherwise remove every
// trailing ch but never the first byte ("000" -> "0", "12.500" -> "12.5").
std::string TrailingChar(std::string_view text, char ch, bool ensure);

// True when sub occurs in text (an empty sub never occurs).
bool HasSubStr(std::string_view text, std::string_view sub);

// Next name of a numbered series: "A12" -> "A13", "A09" -> "A10", "AB" -> "AC";
// a tail that cannot be stepped ("A1.5") leaves the name unchanged.
std::string NextPointName(std::string_view name, int step);

// Items joined with separator; an empty list gives "".
std::string JoinList(const std::vector<std::string>& list, std::string_view separator);

// StrToFloatSafe of item i; 0 when i is outside the list.
double ListFloat(const std::vector<std::string>& list, int i);

std::vector<std::string> CopyToStringList(const std::vector<std::string>& list);

// text n times; an empty list when n <= 0.
std::vector<std::string> RepeatedList(int n, std::string_view text);

// The longest prefix of at most maxBytes bytes that does not end inside a UTF-8
// character. Bytes that are not valid UTF-8 are cut as plain bytes.
std::string CutUtf8(std::string_view text, std::size_t maxBytes);

// A text quoted for a message: at most maxChars characters, cut at a whole UTF-8
// character with "..." after the cut; control bytes and bytes that are not UTF-8
// are shown as \xNN, so a junk line gives a short, printable message.
std::string QuoteForMessage(std::string_view text, std::size_t maxChars = 40);

// Upper-cases ASCII letters only; other bytes (UTF-8 included) stay as they are.
std::string UpperAscii(std::string_view text);
// Equality with ASCII letters folded.
bool SameTextAscii(std::string_view a, std::string_view b) noexcept;
