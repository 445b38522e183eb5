/*
 * Implements the shared value helpers: classifying a point code by which decimal digits are set,
 * finding a point by name, and stepping through a wrapping integer range.
 */
#include "foundation/value_types.h"

#include <algorithm>

int CodeDigitsKind(std::uint8_t code) noexcept {
    // Examples: code 7 gives 1, 40 gives 2, 45 gives 3. Codes above 99 keep every digit above the
    // units in tens, so 123 gives 3.
    const int tens = code / 10;
    const int units = code % 10;
    if (tens == 0) return units == 0 ? 0 : 1;
    return units == 0 ? 2 : 3;
}

int KorviPointCodeKind(const TKorviPoint& p) noexcept { return CodeDigitsKind(p.code); }

int IndexOfKorviPoint(const TKorviPoints& points, std::string_view name) {
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (SameTextAscii(points[i].name.str(), name)) return static_cast<int>(i);
    }
    return -1;
}

int FindKorviPoint(const TKorviPoints& points, std::string_view name) {
    return IndexOfKorviPoint(points, name);
}

std::int32_t CycleStep(std::int32_t value, std::int32_t a, std::int32_t b, bool up) noexcept {
    const std::int32_t lo = std::min(a, b);
    const std::int32_t hi = std::max(a, b);
    // Clamping first keeps an out-of-range value on the cycle. Example a 5, b 1: the range is
    // 1..5, value 9 becomes 5 and steps up to 1, and 1 steps down to 5.
    value = std::clamp(value, lo, hi);
    if (up) return value >= hi ? lo : value + 1;
    return value <= lo ? hi : value - 1;
}
