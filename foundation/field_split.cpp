#include "foundation/field_split.h"

#include <fstream>
#include <exception>
#include <iterator>

#include "foundation/file_replace.h"
#include "foundation/number_text.h"

namespace {
constexpr std::string_view kDefaultCandidates = "\n ,\t;";
}

char DetectSeparator(std::string_view text, std::string_view candidates) {
    if (candidates.empty()) candidates = kDefaultCandidates;
    for (char c : candidates) {
        if (text.find(c) != std::string_view::npos) return c;
    }
    return ' ';
}

std::string CollapseSpaces(std::string_view text) {
    text = TrimBlanks(text);
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == ' ' && !out.empty() && out.back() == ' ') continue;
        out.push_back(c);
    }
    return out;
}

void SplitToViews(std::string_view text, std::string_view separator, int minCount,
                  std::vector<std::string_view>& out) {
    out.clear();
    if (separator.empty()) {
        out.push_back(text);
        return;
    }
    // Collapsed blanks: the items of the trimmed text between runs of spaces,
    // the same items as splitting the collapsed copy at single spaces.
    const bool blanks = separator == " ";
    if (blanks) text = TrimBlanks(text);
    for (;;) {
        const std::size_t p = text.find(separator);
        if (p == std::string_view::npos) {
            out.push_back(text);
            break;
        }
        out.push_back(text.substr(0, p));
        std::size_t next = p + separator.size();
        if (blanks) {
            while (next < text.size() && text[next] == ' ') ++next;
        }
        text.remove_prefix(next);
    }
    if (minCount > 0 && out.size() < static_cast<std::size_t>(minCount)) out.resize(static_cast<std::size_t>(minCount));
}

std::vector<std::string> SplitToList(std::string_view text, std::string_view separator, int minCount) {
    std::vector<std::string_view> views;
    SplitToViews(text, separator, minCount, views);
    return std::vector<std::string>(views.begin(), views.end());
}

std::vector<std::string> SplitToList(std::string_view text, char separator, int minCount) {
    return SplitToList(text, std::string_view(&separator, 1), minCount);
}

std::vector<std::string> SplitAuto(std::string_view text, int minCount) {
    return SplitToList(text, DetectSeparator(text), minCount);
}

TtxtElmor::TtxtElmor(std::string_view text, std::string_view separator)
    : items_(separator.empty() ? SplitAuto(text, 0) : SplitToList(text, separator, 0)) {}

TtxtElmor::TtxtElmor(std::string_view text, char separator) : TtxtElmor(text, std::string_view(&separator, 1)) {}

std::string TtxtElmor::Item(int i) const {
    if (i < 0 || i >= Count()) return {};
    return items_[static_cast<std::size_t>(i)];
}

double TtxtElmor::ItemFloat(int i) const {
    if (i < 0 || i >= Count()) return 0.0;
    return StrToFloatSafe(items_[static_cast<std::size_t>(i)]);
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

std::vector<std::string> LoadListIfExists(const std::string& fileName) {
    // A folder or an unreadable file counts as a missing one.
    try {
        std::ifstream in(fileName, std::ios::binary);
        if (!in) return {};
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return SplitLines(content);
    } catch (const std::exception&) {
        return {};
    }
}

std::string ReadFileLine(const std::string& fileName, int i) {
    const std::vector<std::string> lines = LoadListIfExists(fileName);
    if (i < 0 || static_cast<std::size_t>(i) >= lines.size()) return {};
    return lines[static_cast<std::size_t>(i)];
}

bool WriteLinesFile(const std::string& fileName, const std::vector<std::string>& lines) {
    std::string text;
    std::size_t size = 0;
    for (const std::string& l : lines) size += l.size() + 2;
    text.reserve(size);
    for (const std::string& l : lines) {
        text += l;
        text += "\r\n";
    }
    return ReplaceFileBytes(fileName, text);
}
