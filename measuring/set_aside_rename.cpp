/*
 * Moves station files between their normal and set-aside names by toggling a trailing '_' on the
 * extension, and never overwrites an existing file. ToggleSetAside skips names that are not
 * already one safe component, and refuses names whose new form would look like a save temporary.
 * Each remaining file goes to RenameNoReplace, which first tries a hard link followed by an unlink
 * and otherwise falls back to test-then-rename.
 */
#include "measuring/set_aside_rename.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

#include "foundation/file_replace.h"
#include "foundation/number_text.h"
#include "foundation/paths.h"
#include "measuring/station_list.h"

namespace rondavo {

std::string SetAsideName(const std::string& fileName)
{
    const std::string ext = FileExtension(fileName);
    const std::string stem = fileName.substr(0, fileName.size() - ext.size());
    // A name without an extension gets "." first, so "STN_A" becomes "STN_A._".
    std::string newExt = ext.empty() ? std::string(".") : ext;
    if (newExt.back() == '_')
        newExt.pop_back();
    else
        newExt += '_';
    return stem + newExt;
}

bool RenameNoReplace(const std::string& from, const std::string& to)
{
    if (from.empty() || to.empty() || from == to) return false;
    struct stat st{};
    // lstat does not follow a symlink, so only a regular file itself is ever renamed.
    if (::lstat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // A hard link is made only when the name is free, atomically; then the old name goes.
    if (::link(from.c_str(), to.c_str()) == 0) {
        if (::unlink(from.c_str()) == 0) return true;
        ::unlink(to.c_str());
        return false;
    }
    // Any error other than EEXIST, such as missing hard-link support, falls through to the rename
    // path.
    if (errno == EEXIST) return false;
    // File systems without hard links: test, then rename (the short race is accepted there).
    std::error_code ec;
    // symlink_status counts even a dangling symlink at the target as taken.
    if (std::filesystem::exists(std::filesystem::symlink_status(to, ec))) return false;
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool SetAsideGivesSaveTemp(const std::string& fileName)
{
    return IsReplacementTempName(SetAsideName(fileName));
}

int ToggleSetAside(const std::string& folder, const std::vector<std::string>& fileNames,
                   std::vector<std::string>* refused)
{
    if (folder.empty()) return 0;
    int renamed = 0;
    for (const std::string& name : fileNames) {
        const std::string safe = SafeFileNameComponent(name);
        // Names that SafeFileNameComponent would change are skipped without notice.
        if (safe.empty() || safe != name) continue;
        if (SetAsideGivesSaveTemp(name)) {
            if (refused) refused->push_back(name);
            continue;
        }
        // A failed rename is neither counted nor reported.
        if (RenameNoReplace(JoinPath(folder, name, ""), JoinPath(folder, SetAsideName(name), ""))) ++renamed;
    }
    return renamed;
}

std::string SetAsideRefusedNotice(const std::vector<std::string>& fileNames)
{
    return "改名后会与保存文件时用的临时文件同形，被当作残留文件删除，以下文件没有改名：\r" + JoinList(fileNames, "\r");
}

}  // namespace rondavo
