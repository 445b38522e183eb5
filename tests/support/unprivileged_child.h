#pragma once
// What a plain user meets, for the tests run as root (root passes every permission check)
// and as anyone else alike: as root the body runs in a forked child that has become user
// and group 65534 with no further groups; as a plain user it runs here, as that user.
// The body reports by its return value (0: all as expected; a bit per fault), since a
// child's test assertions never reach the parent.

#include <cstdlib>
#include <functional>

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

inline constexpr uid_t UnprivilegedId = 65534;

inline bool RunningAsRoot() { return ::geteuid() == 0; }

// The user and group the body runs as: the ones to give a file the body is to own.
inline uid_t PlainUserId() { return RunningAsRoot() ? UnprivilegedId : ::geteuid(); }
inline gid_t PlainGroupId() { return RunningAsRoot() ? UnprivilegedId : ::getegid(); }

// The body's return value; 255 when the child could not drop its rights, 254 when the body
// threw, -1 when the child did not end by itself. As root, call it before the test starts
// threads of its own.
inline int RunAsUnprivilegedUser(const std::function<int()>& body)
{
    if (!RunningAsRoot()) {
        try {
            return body();
        } catch (...) {
            return 254;
        }
    }
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(UnprivilegedId) != 0 || ::setuid(UnprivilegedId) != 0)
            ::_exit(255);
        int code = 254;
        try {
            code = body();
        } catch (...) {
        }
        ::_exit(code);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}
