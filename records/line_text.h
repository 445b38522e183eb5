#pragma once
// Blank tests and trimming of file lines, as the line-oriented readers of
// result sections and network texts need them: bytes up to 32 (blanks and
// control characters) count as blank.

#include <string>
#include <string_view>

inline std::string_view TrimBlanks(std::string_view text) noexcept {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
    return text;
}

inline bool IsBlankText(std::string_view text) noexcept { return TrimBlanks(text).empty(); }

// The text from its second byte; empty for an empty text.
inline std::string AfterFirstChar(const std::string& text) { return text.empty() ? std::string() : text.substr(1); }
