#pragma once
// Replacing a file's whole content so that a dying battery, a killed process or a full
// card never leaves it empty or cut: the new bytes go to a temporary file beside the
// target, reach the disk, and only then take the target's name.

#include <string>
#include <string_view>

// Makes fileName hold exactly bytes. The text is written to a temporary file of its own
// (ReplacementTempName) in the target's folder, created new and locked while it is written,
// synced, renamed over the target, and the folder is synced. On any failure before the
// rename the temporary is removed, false is returned and the target is untouched (a new
// file is not created at all); a failed sync of the folder after the rename also gives
// false, the file then holding the new text. The replaced file keeps its owner, group and
// permission bits; a symbolic link keeps pointing at the replaced file. A target that cannot
// be written (read-only, a folder) is refused, as is one whose folder has no room for both
// copies. Several savers of one file may run at once: each save that returns true put its
// whole text in place, and a reader sees one whole text, never a part.
// Written in place instead, as a plain write would, and without those last promises (a
// reader may see the file empty or cut, a save stopped midway leaves it cut; savers in place
// still take turns): a target that is no regular file (a device, a pipe), an existing
// writable file in a folder that refuses new files, and one whose owner or group this
// process may not give to a new file (another user's group-writable file).
// A save removes no file but temporaries in its folder that no save holds, left by saves
// that were cut; it looks for them at its process's first save in the folder and when the
// folder changed since, so its cost does not grow with the folder's size.
bool ReplaceFileBytes(const std::string& fileName, std::string_view bytes);

// A new name (without folder) for the temporary of one save of the file named fileName
// (folder allowed): '.', the name, ".save-", 16 hexadecimal digits unique to the save,
// ".tmp"; the name cut (never inside a UTF-8 character) so that the whole stays within 255
// bytes. A dot file, so folder lists that hide those never show it; never ends in '_' or
// '~', and its extension is "tmp".
std::string ReplacementTempName(const std::string& fileName);

// True when the file name (folder allowed) has exactly the form of ReplacementTempName.
// Lists of data files skip these; a user's own dot file such as ".STN_A.tmp" is none.
bool IsReplacementTempName(const std::string& fileName);
