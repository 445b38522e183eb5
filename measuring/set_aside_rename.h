#pragma once
// "备/用": a station file is set aside by appending '_' to its extension and taken back by
// removing it. The rename never replaces a file: when the new name is taken, the file
// keeps its name, so an older set-aside copy is never lost.

#include <string>
#include <vector>

namespace rondavo {

// The file name after setting aside or taking back: "STN_A" -> "STN_A._", "STN_A._" ->
// "STN_A.", "STN_A.1" -> "STN_A.1_".
std::string SetAsideName(const std::string& fileName);

// Renames from to to unless to exists (also when another process makes it meanwhile).
// False when nothing was renamed.
bool RenameNoReplace(const std::string& from, const std::string& to);

// Sets aside or takes back each named file of the folder; returns how many were renamed.
int ToggleSetAside(const std::string& folder, const std::vector<std::string>& fileNames);

}  // namespace rondavo
