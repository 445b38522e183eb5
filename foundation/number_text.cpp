#include "foundation/number_text.h"

double StrToFloatSafe(std::string_view, bool) { return 0.0; }
std::int32_t LeadingInt(std::string_view) { return 0; }
std::string FloatToStrFmt(double, int, int) { return {}; }
std::string FloatToStrFmt(double value, int decimals) { return FloatToStrFmt(value, 12, decimals); }
std::string SubStrEx(std::string_view, int, int) { return {}; }
std::string RepeatChar(char ch, int n) { return n < 1 ? std::string() : std::string(static_cast<std::size_t>(n), ch); }
std::string PadText(std::string_view, int, char, int) { return {}; }
std::string TrailingChar(std::string_view, char, bool) { return {}; }
bool HasSubStr(std::string_view text, std::string_view sub) { return !sub.empty() && text.find(sub) != std::string_view::npos; }
std::string NextPointName(std::string_view name, int) { return std::string(name); }
std::string JoinList(const std::vector<std::string>&, std::string_view) { return {}; }
double ListFloat(const std::vector<std::string>&, int) { return 0.0; }
std::vector<std::string> CopyToStringList(const std::vector<std::string>& list) { return list; }
std::vector<std::string> RepeatedList(int, std::string_view) { return {}; }
std::string CutUtf8(std::string_view text, std::size_t maxBytes) { return std::string(text.substr(0, maxBytes)); }
std::string UpperAscii(std::string_view text) { return std::string(text); }
bool SameTextAscii(std::string_view a, std::string_view b) noexcept { return a == b; }
