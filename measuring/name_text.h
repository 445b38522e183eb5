#pragma once
// Small text rules of the main window: trimming as the platform does, the strict whole
// number conversion of the settings readers, and the repair of station and target names.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rondavo {

// Text without the bytes 0..32 at both ends.
std::string Trim(std::string_view text);

// The platform's strict whole-number conversion: blanks before the number are allowed, then
// an optional sign and at least one digit, nothing after them, and the value must fit 32
// bits. Anything else gives nothing.
std::optional<int> StrictInt(std::string_view text);

// The message of a failed strict conversion, as the platform words it.
std::string ConversionErrorText(std::string_view text);

// A name as it may stand in the comma files and the point list: ',' ':' and line breaks
// would split its line or its "id:name" item, so each becomes '_'. Dots stay (numbered
// file names rely on them). True in changed when anything was replaced.
std::string RepairNameText(std::string_view name, bool* changed = nullptr);

// A whole number as decimal text, through the one number formatter.
std::string IntText(long long value);

// Writes lines, each ended by CR LF, replacing the file. False when it cannot be written.
bool WriteLinesFile(const std::string& path, const std::vector<std::string>& lines);

}  // namespace rondavo
