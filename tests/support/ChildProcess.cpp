/*
 * Forks a child for a piece of test work while the parent blocks in waitpid for its exit code.
 * Both entry points end the child in RunAndExit, so it never reaches the parent's Wait.
 */
#include "support/ChildProcess.h"

#include <cerrno>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
constexpr uid_t Nobody = 65534;

int Wait(pid_t child) {
    int status = 0;
    // A signal can interrupt the wait while the child still runs, so EINTR tries again.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

[[noreturn]] void RunAndExit(const std::function<int()>& work) {
    int code = 1;
    try {
        code = work();
    } catch (...) {
        code = 1;
    }
    ::_exit(code);
}
} // namespace

int RunInChild(const std::function<int()>& work) {
    const pid_t child = ::fork();
    if (child < 0) {
        return -1;
    }
    if (child == 0) {
        RunAndExit(work);
    }
    return Wait(child);
}

int RunUnprivileged(const std::function<int()>& work) {
    const pid_t child = ::fork();
    if (child < 0) {
        return -1;
    }
    if (child == 0) {
        // Groups go before the user id, because after setuid the process may no longer change
        // them.
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)) {
            ::_exit(CannotDropPrivileges);
        }
        RunAndExit(work);
    }
    return Wait(child);
}
