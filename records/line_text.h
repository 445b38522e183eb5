#pragma once
// Small text helpers of the line-oriented readers of result sections and network
// texts. Trimming and blank tests (TrimBlanks, IsBlankText) are the foundation's.

#include <string>
#include <string_view>

#include "foundation/field_text.h"
#include "foundation/number_text.h"

// The text from its second byte; empty for an empty text.
inline std::string AfterFirstChar(const std::string& text) { return text.empty() ? std::string() : text.substr(1); }

// A station name as a line of its own holds it (a network text's station line, a library
// group line): a comma would make the line one of fields, so it becomes '_', as the
// station file writes it in a target's name. A station file may carry one from another
// program or a hand edit.
inline std::string StationLineName(std::string_view name) { return RepairFieldText(name); }
