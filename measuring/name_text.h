#pragma once
// The repair of station and target names. Trimming, the strict whole-number conversion,
// whole-number text and the line-file writer come from the foundation (included here
// because most of the main window's files use them together).

#include "foundation/field_split.h"
#include "foundation/number_text.h"

#include <string>
#include <string_view>

namespace rondavo {

// A name as it may stand in the comma files and the point list: ',' ':' and line breaks
// would split its line or its "id:name" item, so each becomes '_'. Dots stay (numbered
// file names rely on them). True in changed when anything was replaced.
std::string RepairNameText(std::string_view name, bool* changed = nullptr);

}  // namespace rondavo
