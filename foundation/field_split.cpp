#include "foundation/field_split.h"

char DetectSeparator(std::string_view, std::string_view) { return ' '; }
std::vector<std::string> SplitToList(std::string_view text, std::string_view, int) { return {std::string(text)}; }
std::vector<std::string> SplitToList(std::string_view text, char separator, int minCount) {
    return SplitToList(text, std::string_view(&separator, 1), minCount);
}
std::string CollapseSpaces(std::string_view text) { return std::string(text); }
std::vector<std::string> SplitAuto(std::string_view text, int minCount) {
    const char sep = DetectSeparator(text);
    return SplitToList(text, sep, minCount);
}
TtxtElmor::TtxtElmor(std::string_view text, std::string_view separator)
    : items_(separator.empty() ? SplitAuto(text, 0) : SplitToList(text, separator, 0)) {}
TtxtElmor::TtxtElmor(std::string_view text, char separator) : TtxtElmor(text, std::string_view(&separator, 1)) {}
std::string TtxtElmor::Item(int) const { return {}; }
double TtxtElmor::ItemFloat(int) const { return 0.0; }
std::vector<std::string> SplitLines(std::string_view) { return {}; }
std::vector<std::string> LoadListIfExists(const std::string&) { return {}; }
std::string ReadFileLine(const std::string&, int) { return {}; }
