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

// True when the new name would have the form of a save's temporary (".STN_A.save-
// 0123456789abcdef.tmp_" taken back): a later save in the folder would take the file for a
// leftover and delete it.
bool SetAsideGivesSaveTemp(const std::string& fileName);

// Sets aside or takes back each named file of the folder; returns how many were renamed.
// A file SetAsideGivesSaveTemp keeps its name and is added to refused, when given.
int ToggleSetAside(const std::string& folder, const std::vector<std::string>& fileNames,
                   std::vector<std::string>* refused = nullptr);

// The notice for the files "备/用" left as they were because of the temporaries' form.
std::string SetAsideRefusedNotice(const std::vector<std::string>& fileNames);

}  // namespace rondavo
