/*
 * Joins path parts, lists a folder's entries through a wildcard mask, and splits a path into
 * folder, file name and base name. JoinPath and ListFolder share one rule: a delimiter is added
 * only when the text does not already end with one. ListFolder reads entries with opendir/readdir
 * and keeps each name, other than "." and "..", that MatchesFileMask accepts; MatchesFileMask
 * upper-cases both sides before Glob runs. SafeFileNameComponent turns separator and control bytes
 * into '_' so that one outside name stays one path component.
 */
#include "foundation/paths.h"

#include <dirent.h>

#include <cstddef>

#include "foundation/number_text.h"

namespace {

bool EndsWithDelim(const std::string& s) { return !s.empty() && s.back() == PathDelim; }

// An empty path does not end with the delimiter, so joining "" and "a" gives "/a".
void AppendPart(std::string& path, const std::string& part)
{
    if (!EndsWithDelim(path))
        path += PathDelim;
    path += part;
}

// '*' any run, '?' one byte; both sides already upper-cased.
bool Glob(const char* n, const char* m)
{
    const char* starM = nullptr;
    const char* starN = nullptr;
    while (*n) {
        if (*m == '*') {
            starM = m++;
            starN = n;
        } else if (*m == '?' || (*m && *m == *n)) {
            ++m;
            ++n;
        } else if (starM) {
            m = starM + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Once the name is used up, only trailing stars may be left in the mask.
    while (*m == '*')
        ++m;
    return *m == '\0';
}

}  // namespace

std::string JoinPath(const std::string& dir, const std::string& name, const std::string& sub,
                     bool /*flag*/)
{
    std::string path = dir;
    AppendPart(path, name);
    if (!sub.empty())
        AppendPart(path, sub);
    return path;
}

bool MatchesFileMask(const std::string& name, const std::string& mask)
{
    if (mask.empty())
        return true;
    const std::string n = UpperAscii(name);
    const std::string m = UpperAscii(mask);
    if (Glob(n.c_str(), m.c_str()))
        return true;
    // "NAME.*" also stands for NAME without an extension, as on the device.
    if (m.size() >= 2 && m.compare(m.size() - 2, 2, ".*") == 0
        && n.find('.') == std::string::npos)
        return Glob(n.c_str(), m.substr(0, m.size() - 2).c_str());
    return false;
}

void ListFolder(const std::string& dir, std::vector<std::string>& list, const std::string& mask,
                bool withPath)
{
    std::string folder = dir;
    if (!EndsWithDelim(folder))
        folder += PathDelim;
    // Without withPath only the bare names are added.
    const std::string prefix = withPath ? folder : std::string();
    DIR* d = ::opendir(folder.c_str());
    // A folder that cannot be opened leaves list as it was.
    if (!d)
        return;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        if (MatchesFileMask(name, mask))
            list.push_back(prefix + name);
    }
    ::closedir(d);
}

std::vector<std::string> ListFolderNew(const std::string& dir, const std::string& mask,
                                       bool withPath)
{
    std::vector<std::string> list;
    ListFolder(dir, list, mask, withPath);
    return list;
}

std::string FileNameWithoutFolder(const std::string& path)
{
    const std::size_t slash = path.find_last_of(PathDelim);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOfFile(const std::string& path)
{
    const std::size_t slash = path.find_last_of(PathDelim);
    if (slash == std::string::npos)
        return {};
    // A delimiter at index 0 means the file is at the root, so "/" is returned rather than "".
    return slash == 0 ? std::string(1, PathDelim) : path.substr(0, slash);
}

std::string FileBaseName(const std::string& path)
{
    std::string name = FileNameWithoutFolder(path);
    // The first dot is used, so "A.B.TXT" gives "A". Dots in folder names do not count because the
    // folder was already stripped.
    const std::size_t dot = name.find('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

std::string SafeFileNameComponent(const std::string& name)
{
    // The empty result tells callers that no usable name exists.
    if (name.empty() || name == "." || name == "..")
        return std::string();
    std::string out = name;
    for (char& c : out) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == ':' || u < 32 || u == 127)
            c = '_';
    }
    return out;
}
