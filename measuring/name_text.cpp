#include "measuring/name_text.h"

#include "foundation/number_text.h"

#include <cstdint>
#include <fstream>
#include <limits>

namespace rondavo {

std::string Trim(std::string_view text)
{
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= 32) ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32) --e;
    return std::string(text.substr(b, e - b));
}

std::optional<int> StrictInt(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size()) return std::nullopt;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > static_cast<std::int64_t>(std::numeric_limits<int>::max()) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return std::nullopt;
    return static_cast<int>(value);
}

std::string ConversionErrorText(std::string_view text)
{
    return "\"" + std::string(text) + "\" is not a valid integer value";
}

std::string RepairNameText(std::string_view name, bool* changed)
{
    std::string out(name);
    bool any = false;
    for (char& c : out) {
        if (c == ',' || c == ':' || c == '\r' || c == '\n') {
            c = '_';
            any = true;
        }
    }
    if (changed) *changed = any;
    return out;
}

std::string IntText(long long value)
{
    return FloatToStrFmt(static_cast<double>(value), 12, 0);
}

bool WriteLinesFile(const std::string& path, const std::vector<std::string>& lines)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    for (const std::string& line : lines) out << line << "\r\n";
    out.flush();
    return static_cast<bool>(out);
}

}  // namespace rondavo
