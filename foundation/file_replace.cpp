#include "foundation/file_replace.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/number_text.h"
#include "foundation/paths.h"

namespace {

// ".NAME" + kTempMarker + kTempIdDigits hex digits + kTempSuffix: a form no station or
// settings name plausibly takes, so that only a save's own temporaries ever match it.
constexpr std::string_view kTempMarker = ".save-";
constexpr std::size_t kTempIdDigits = 16;
constexpr std::string_view kTempSuffix = ".tmp";
constexpr std::size_t kNameMax = 255;
constexpr std::size_t kTempExtra = 1 + kTempMarker.size() + kTempIdDigits + kTempSuffix.size();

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

// "." and the file's name, cut so that the whole temporary name fits one file name, never
// inside a UTF-8 sequence (some card file systems refuse such names).
std::string TempPrefix(const std::string& fileName) {
    std::string name = FileNameWithoutFolder(fileName);
    const std::size_t room = kNameMax - kTempExtra;
    if (name.size() > room) {
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut > 0 ? cut : room);  // no UTF-8 at all: cut where it fits
    }
    return "." + name + std::string(kTempMarker);
}

std::uint64_t Mixed(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Unique per save: random where the system gives randomness, and in any case distinct
// across the processes and saves of one machine.
std::uint64_t SaveId() {
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t id = 0;
    if (::getrandom(&id, sizeof id, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof id)) id = 0;
    const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return id ^ Mixed(now ^ (static_cast<std::uint64_t>(::getpid()) << 32) ^ Mixed(++counter));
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

// The old file's owner and group for the temporary. False when the process may not give
// them (a user saving another user's file): then the file must not be replaced.
bool KeepOwner(int fd, const struct stat& old) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    if (st.st_uid == old.st_uid && st.st_gid == old.st_gid) return true;
    return ::fchown(fd, old.st_uid, old.st_gid) == 0;
}

// After KeepOwner: a change of owner clears the set-id bits.
bool KeepMode(int fd, mode_t mode) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    return (st.st_mode & 07777) == mode || ::fchmod(fd, mode) == 0;
}

// A rename is on the card only once its folder is. after: the folder as the sync left it.
bool SyncFolder(const std::string& folder, struct stat& after) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // EINVAL: a file system that has nothing to sync for a folder.
    const bool synced = (::fsync(fd) == 0 || errno == EINVAL) && ::fstat(fd, &after) == 0;
    return ::close(fd) == 0 && synced;
}

// The old way, for files that cannot be replaced: savers in place take turns on the file's
// lock, so each one's text goes in whole (a reader may still see it cut).
bool WriteInPlace(const std::string& path, std::string_view bytes, bool regular) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | (regular ? 0 : O_TRUNC));
    if (fd < 0) return false;
    bool written = true;
    if (regular) {
        ::flock(fd, LOCK_EX);  // a file system without locks is written all the same
        written = ::ftruncate(fd, 0) == 0;
    }
    written = written && WriteAll(fd, bytes) && (::fsync(fd) == 0 || errno == EINVAL);
    return ::close(fd) == 0 && written;
}

// True when path still names the file open as fd.
bool StillNamed(const std::string& path, int fd) {
    struct stat a {}, b {};
    return ::fstat(fd, &a) == 0 && ::lstat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Listing a folder costs more the more files it holds (a SURVEY folder never shrinks), so a
// process lists a folder for leftovers at its first save there, and after that only when the
// folder is not as this process's last save there left it, or that listing met a temporary a
// live save held. Limit: a temporary another process makes while this process saves in the
// same folder, or within the tick of the folder's time stamps after it (a few ms; 2 s on a
// FAT card), counts as this save's own change; if that process dies before it touches the
// folder again, its leftover waits for this process's next start or the folder's next change
// by another. A leftover costs room only: lists of data skip it.
class LeftoverWatch {
public:
    // True when folder may hold a leftover that this process has not looked for.
    bool MayHoldLeftovers(const std::string& folder) {
        struct stat now {};
        if (::stat(folder.empty() ? "." : folder.c_str(), &now) != 0) return true;
        const std::lock_guard<std::mutex> hold(lock_);
        const auto it = seen_.find(folder);
        return it == seen_.end() || !Same(it->second, now);
    }

    // After a save of this process in folder: after is the folder as the save left it, clean
    // false when a leftover may still be there (a held one was kept, the folder not read).
    void SavedIn(const std::string& folder, const struct stat& after, bool clean) {
        const std::lock_guard<std::mutex> hold(lock_);
        if (!clean) {
            seen_.erase(folder);
            return;
        }
        if (seen_.size() >= 64 && seen_.find(folder) == seen_.end()) seen_.clear();  // forgetting costs one listing
        seen_[folder] = after;
    }

private:
    static bool Same(const struct stat& a, const struct stat& b) {
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
               a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
               a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
    }

    std::mutex lock_;
    std::unordered_map<std::string, struct stat> seen_;
};

LeftoverWatch& Leftovers() {
    static LeftoverWatch watch;
    return watch;
}

// Removes the temporaries in folder that no save is writing any more (a crash, a kill, a
// pulled battery left them), of whichever file: only those whose lock can be taken. False
// when the folder could not be read or a live save held one, which may yet be left.
bool RemoveLeftovers(const std::string& folder) {
    std::vector<std::string> found;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return false;
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name = e->d_name;
        if (IsReplacementTempName(std::string(name))) found.emplace_back(name);
    }
    ::closedir(dir);
    bool clean = true;
    for (const std::string& name : found) {
        const std::string path = InFolderOf(folder, name);
        int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;  // another user's: not this process's to judge, now or later
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
                clean = clean && errno != EWOULDBLOCK;  // held; without locks nothing is ever taken
            else if (StillNamed(path, fd))
                ::unlink(path.c_str());
        }
        ::close(fd);
    }
    return clean;
}

// A new temporary of this save in folder, open for writing and locked: fd >= 0, path in
// temp. -1 when none could be made; err then holds the reason.
int CreateTemp(const std::string& folder, const std::string& target, std::string& temp, int& err) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        temp = InFolderOf(folder, ReplacementTempName(target));
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            err = errno;
            return -1;
        }
        // Another save's cleaning may have taken it between the open and the lock: that one
        // removes it, this save takes a new name. A file system without locks goes on.
        if ((::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) || !StillNamed(temp, fd)) {
            ::close(fd);
            continue;
        }
        return fd;
    }
    err = EEXIST;
    return -1;
}

}  // namespace

std::string ReplacementTempName(const std::string& fileName) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string name = TempPrefix(fileName);
    std::uint64_t id = SaveId();
    for (std::size_t i = 0; i < kTempIdDigits; ++i, id >>= 4) name.push_back(hex[id & 0xF]);
    return name + std::string(kTempSuffix);
}

bool IsReplacementTempName(const std::string& fileName) {
    const std::string name = FileNameWithoutFolder(fileName);
    if (name.size() < kTempExtra + 1 || name.front() != '.') return false;
    const std::string_view tail = std::string_view(name).substr(name.size() - (kTempExtra - 1));
    if (tail.substr(0, kTempMarker.size()) != kTempMarker || tail.substr(tail.size() - kTempSuffix.size()) != kTempSuffix)
        return false;
    for (const char c : tail.substr(kTempMarker.size(), kTempIdDigits))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool ReplaceFileBytes(const std::string& fileName, std::string_view bytes) {
    const std::string target = LinkTarget(fileName);
    if (target.empty() || FileNameWithoutFolder(target).empty()) return false;

    struct stat old {};
    const bool existed = ::stat(target.c_str(), &old) == 0;
    if (existed) {
        if (S_ISDIR(old.st_mode)) return false;
        if (!S_ISREG(old.st_mode)) return WriteInPlace(target, bytes, false);
        // A file that could not be opened for writing stays as it is, whatever its folder allows.
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return false;
    }

    const std::string folder = FolderOfFile(target);
    const bool clean = !Leftovers().MayHoldLeftovers(folder) || RemoveLeftovers(folder);
    std::string temp;
    int err = 0;
    const int fd = CreateTemp(folder, target, temp, err);
    if (fd < 0) {
        // A folder that takes no new file but holds a writable one: saved there as before.
        if (existed && (err == EACCES || err == EPERM)) return WriteInPlace(target, bytes, true);
        return false;
    }
    if (existed && !KeepOwner(fd, old)) {
        // Replacing it would hand the file to this user: written in place, it keeps its owner.
        ::unlink(temp.c_str());
        ::close(fd);
        return WriteInPlace(target, bytes, true);
    }
    // The mode before the text: a private file's text is never readable by others.
    bool ok = !existed || KeepMode(fd, old.st_mode & 07777);
    ok = ok && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // Renamed while still locked, so no other save's cleaning can take it first; the text
    // is on the card already, so closing after the rename tells nothing more.
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    ::close(fd);
    struct stat after {};
    if (!ok || !SyncFolder(folder, after)) return false;
    Leftovers().SavedIn(folder, after, clean);
    return true;
}
