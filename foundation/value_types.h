#pragma once
// Small record and array types passed between every subsystem, the shared
// constants and the no-value marker.

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/number_text.h"

// ---- records and dynamic arrays -------------------------------------------

struct coor_2 {
    double x = 0.0;
    double y = 0.0;
};

struct coor_3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

using coor_2s = std::vector<coor_2>;
using coor_3s = std::vector<coor_3>;

// The prism list: names[k] belongs to corrections[k].
struct coor_3ps {
    coor_3s corrections;
    std::vector<std::string> names;
};

using onearray = std::vector<double>;
using oneArrayInt = std::vector<std::int32_t>;
using twoarray = std::vector<onearray>;          // A[i][j]: row i, column j
using twoarrayInt = std::vector<oneArrayInt>;
using Twoarray1 = std::vector<std::array<double, 1>>;  // column vectors

struct TIntFloat {
    std::int32_t index = 0;
    double value = 0.0;
};
using TIntFloats = std::vector<TIntFloat>;

struct TIntFloat2 {
    std::int32_t key = 0;
    std::int32_t count = 0;
    double value = 0.0;
    double value2 = 0.0;
};
using TIntFloat2s = std::vector<TIntFloat2>;

struct TstringFloat {
    double value = 0.0;
    std::string text;
};

using TarrString = std::vector<std::string>;
// One string list per set; each element owns its list.
using TarrList = std::vector<std::vector<std::string>>;

// A text field of at most N bytes. Longer text is cut when stored, at the last
// whole UTF-8 character that fits, so a cut name never ends in half a character.
template <std::size_t N>
class ShortText {
public:
    static constexpr std::size_t Capacity = N;

    ShortText() = default;
    ShortText(std::string_view text) : text_(CutUtf8(text, N)) {}
    ShortText(const char* text) : ShortText(std::string_view(text ? text : "")) {}
    ShortText(const std::string& text) : ShortText(std::string_view(text)) {}

    ShortText& operator=(std::string_view text) { text_ = CutUtf8(text, N); return *this; }
    ShortText& operator=(const char* text) { return *this = std::string_view(text ? text : ""); }
    ShortText& operator=(const std::string& text) { return *this = std::string_view(text); }

    const std::string& str() const noexcept { return text_; }
    operator const std::string&() const noexcept { return text_; }
    const char* c_str() const noexcept { return text_.c_str(); }
    std::size_t size() const noexcept { return text_.size(); }
    bool empty() const noexcept { return text_.empty(); }

    friend bool operator==(const ShortText& a, const ShortText& b) { return a.text_ == b.text_; }
    friend bool operator==(const ShortText& a, std::string_view b) { return a.text_ == b; }
    friend bool operator==(const ShortText& a, const char* b) { return a.text_ == std::string_view(b ? b : ""); }
    friend bool operator==(const ShortText& a, const std::string& b) { return a.text_ == b; }

private:
    std::string text_;
};

// One point of the point coordinate library. Copied by value; no binary image
// of it is ever stored, so the fields keep their natural alignment.
struct TKorviPoint {
    ShortText<16> name;
    double X = 0.0;
    double Y = 0.0;
    double Z = 0.0;
    std::uint8_t code = 0;
    ShortText<80> remark;
};
using TKorviPoints = std::vector<TKorviPoint>;

// ---- constants ---------------------------------------------------------------

inline constexpr char DataFieldSeparator = ',';
inline constexpr double PpmFactor = 1e-6;
inline constexpr char CrLf[] = "\r\n";
inline constexpr std::array<std::string_view, 6> SeparatorChars = {"\t", ",", " ", ";", ":", "|"};

// The no-value marker: the quiet NaN FFF8000000000000, written as "Nan".
constexpr double NoValue() noexcept { return std::bit_cast<double>(std::uint64_t{0xFFF8000000000000ULL}); }
constexpr bool IsNoValue(double x) noexcept { return x != x; }
constexpr bool HasValue(double x) noexcept { return x == x; }

// ---- makers and selectors ------------------------------------------------------

constexpr coor_2 MakeCoor2(double x, double y) noexcept { return coor_2{x, y}; }
constexpr coor_3 MakeCoor3(double x, double y, double z) noexcept { return coor_3{x, y, z}; }
// The {x, y, azimuth} ray of the circle intersection.
constexpr coor_3 MakeRay(double x, double y, double azimuth) noexcept { return coor_3{x, y, azimuth}; }
constexpr coor_2 Coor3XY(coor_3 p) noexcept { return coor_2{p.x, p.y}; }
inline coor_2 KorviPointXY(const TKorviPoint& p) noexcept { return coor_2{p.X, p.Y}; }

// 0: code 0; 1: units only; 2: tens only; 3: both digits set.
int CodeDigitsKind(std::uint8_t code) noexcept;
int KorviPointCodeKind(const TKorviPoint& p) noexcept;

// Index of the first point whose name equals name, ASCII letters folded; -1 when none.
int IndexOfKorviPoint(const TKorviPoints& points, std::string_view name);
int FindKorviPoint(const TKorviPoints& points, std::string_view name);

constexpr std::int32_t ChooseInt(std::int32_t valueIfTrue, std::int32_t valueIfFalse, bool cond) noexcept {
    return cond ? valueIfTrue : valueIfFalse;
}
constexpr double ChooseFloat(double valueIfTrue, double valueIfFalse, bool cond) noexcept {
    return cond ? valueIfTrue : valueIfFalse;
}
inline std::string ChooseStr(std::string valueIfTrue, std::string valueIfFalse, bool cond) {
    return cond ? std::move(valueIfTrue) : std::move(valueIfFalse);
}
constexpr char ChooseChar(char valueIfTrue, char valueIfFalse, bool cond) noexcept {
    return cond ? valueIfTrue : valueIfFalse;
}

// Next value in the closed range between a and b, wrapping around; value is
// first clamped into the range.
std::int32_t CycleStep(std::int32_t value, std::int32_t a, std::int32_t b, bool up) noexcept;
