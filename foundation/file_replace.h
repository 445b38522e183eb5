#pragma once
// Replacing a file's whole content so that a dying battery, a killed process or a full
// card never leaves it empty or cut: the new bytes go to a temporary file beside the
// target, reach the disk, and only then take the target's name.

#include <string>
#include <string_view>

// Makes fileName hold exactly bytes. The text is written to the temporary file of
// ReplacementTempName in the target's folder, synced, renamed over the target, and the
// folder is synced. On any failure before the rename the temporary is removed, false is
// returned and the target is untouched (a new file is not created at all); a failed sync
// of the folder after the rename also gives false, the file then holding the new text.
// The replaced file keeps its permission bits; a symbolic link keeps pointing at the
// replaced file. A target that cannot be written (read-only, a folder) is refused, as is
// one whose folder has no room for both copies. Written in place, as a plain write would:
// a target that is no regular file (a device, a pipe), and an existing writable file in a
// folder that refuses new files. Saves of one file must not run at the same time.
bool ReplaceFileBytes(const std::string& fileName, std::string_view bytes);

// The name (without folder) of the temporary a save of the file named fileName (folder
// allowed) writes first: '.', the name, ".tmp", the name cut so the whole stays within
// 255 bytes. A dot file, so folder lists that hide those never show it; never ends in '_'
// or '~', and its extension is "tmp".
std::string ReplacementTempName(const std::string& fileName);

// True when the file name (folder allowed) has the form of a save's temporary: it starts
// with '.' and ends with ".tmp" (letter case ignored). Lists of data files skip these.
bool IsReplacementTempName(const std::string& fileName);
