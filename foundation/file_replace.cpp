#include "foundation/file_replace.h"

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/number_text.h"
#include "foundation/paths.h"

namespace {

constexpr std::string_view kTempSuffix = ".tmp";
constexpr std::size_t kNameMax = 255;

// name in folder, where an empty folder is the working folder (JoinPath would make it the root).
std::string InFolderOf(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : JoinPath(folder, name, "");
}

// Where path leads when its last part is a symbolic link, followed to the end; path itself
// when it is none. Empty for a loop of links. A link to a missing file leads to that file,
// which the save then creates, as writing through the link always did.
std::string LinkTarget(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf);
        if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buf) return {};
        const std::string to(buf, static_cast<std::size_t>(n));
        path = to.front() == PathDelim ? to : InFolderOf(FolderOfFile(path), to);
    }
    return {};
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool KeepMode(int fd, mode_t mode) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    return (st.st_mode & 07777) == mode || ::fchmod(fd, mode) == 0;
}

// A rename is on the card only once its folder is.
bool SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // EINVAL: a file system that has nothing to sync for a folder.
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    return ::close(fd) == 0 && synced;
}

bool WriteInPlace(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = WriteAll(fd, bytes) && (::fsync(fd) == 0 || errno == EINVAL);
    return ::close(fd) == 0 && written;
}

}  // namespace

std::string ReplacementTempName(const std::string& fileName) {
    std::string name = FileNameWithoutFolder(fileName);
    const std::size_t room = kNameMax - 1 - kTempSuffix.size();
    if (name.size() > room) {
        std::size_t cut = room;
        // Never in the middle of a UTF-8 sequence: some card file systems refuse such names.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    return "." + name + std::string(kTempSuffix);
}

bool IsReplacementTempName(const std::string& fileName) {
    const std::string name = FileNameWithoutFolder(fileName);
    if (name.size() <= kTempSuffix.size() + 1 || name.front() != '.') return false;
    return SameTextAscii(std::string_view(name).substr(name.size() - kTempSuffix.size()), kTempSuffix);
}

bool ReplaceFileBytes(const std::string& fileName, std::string_view bytes) {
    const std::string target = LinkTarget(fileName);
    if (target.empty() || FileNameWithoutFolder(target).empty()) return false;

    struct stat old {};
    const bool existed = ::stat(target.c_str(), &old) == 0;
    if (existed) {
        if (S_ISDIR(old.st_mode)) return false;
        if (!S_ISREG(old.st_mode)) return WriteInPlace(target, bytes);
        // A file that could not be opened for writing stays as it is, whatever its folder allows.
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return false;
    }

    const std::string folder = FolderOfFile(target);
    const std::string temp = InFolderOf(folder, ReplacementTempName(target));
    ::unlink(temp.c_str());  // left by a save that was cut off
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        // A folder that takes no new file but holds a writable one: saved there as before.
        if (existed && (errno == EACCES || errno == EPERM)) return WriteInPlace(target, bytes);
        return false;
    }
    bool ok = WriteAll(fd, bytes);
    if (ok && existed) ok = KeepMode(fd, old.st_mode & 07777);
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    return SyncFolder(folder);
}
