#pragma once
// Small text helpers of the line-oriented readers of result sections and network
// texts. Trimming and blank tests (TrimBlanks, IsBlankText) are the foundation's.

#include <string>

#include "foundation/number_text.h"

// The text from its second byte; empty for an empty text.
inline std::string AfterFirstChar(const std::string& text) { return text.empty() ? std::string() : text.substr(1); }
