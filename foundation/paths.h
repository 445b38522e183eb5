#pragma once
// File paths, folder listing and file-name components.

#include <string>
#include <vector>

// The platform's path delimiter.
inline constexpr char PathDelim = '/';

// dir + delimiter + name, then delimiter + sub when sub is not empty. A delimiter is
// added only where dir (or dir/name) does not already end with one; an empty dir becomes
// the root delimiter. The flag has no effect. The join is literal: callers must never
// pass an empty dir where they mean "no folder", and must pass outside names through
// SafeFileNameComponent first.
std::string JoinPath(const std::string& dir, const std::string& name, const std::string& sub,
                     bool flag = false);

// Appends every entry of dir (files and folders, hidden ones too, never "." or "..") whose
// name matches mask, in the file system's order. Masks use '*' and '?', compare ASCII
// letters without case, and a trailing ".*" also matches names without a dot, so "*.*"
// matches every entry. withPath puts dir and a delimiter before each name. A missing
// folder adds nothing.
void ListFolder(const std::string& dir, std::vector<std::string>& list, const std::string& mask,
                bool withPath);
std::vector<std::string> ListFolderNew(const std::string& dir, const std::string& mask,
                                       bool withPath);

// True when name matches mask by the rules of ListFolder.
bool MatchesFileMask(const std::string& name, const std::string& mask);

// The file name after the last delimiter: "/p/SURVEY/ST9.TXT" gives "ST9.TXT", a bare
// name itself, a path ending in the delimiter "".
std::string FileNameWithoutFolder(const std::string& path);

// The folder before the last delimiter: "/p/SURVEY/ST9.TXT" gives "/p/SURVEY", "/ST9"
// gives the root "/", a bare name "".
std::string FolderOfFile(const std::string& path);

// The file name after the last delimiter, cut before its first '.': "a/A.B.TXT" gives "A".
std::string FileBaseName(const std::string& path);

// A station or target name made safe as one file or folder name: '/', '\', ':' and control
// characters (codes 0-31 and 127) become '_'. Empty text, "." and ".." are refused and give
// the empty text, which callers must treat as "no name".
std::string SafeFileNameComponent(const std::string& name);
