#pragma once
// A typed text as one field of a comma line in the program's own files (settings, task,
// instrument and station files, the network text): whatever the user typed, the line must
// read back field for field.

#include <string>
#include <string_view>

// The field separator ',' and line breaks (CR, LF) would split the field or its line on
// reading, so each becomes '_'; every other byte stays. True in changed when any was replaced.
std::string RepairFieldText(std::string_view text, bool* changed = nullptr);

// A station or target name: as RepairFieldText, and ':' too, which would split the name's
// "id:name" item of a point list. Dots stay (numbered file names rely on them).
std::string RepairNameText(std::string_view name, bool* changed = nullptr);
