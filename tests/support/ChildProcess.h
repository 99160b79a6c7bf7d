#pragma once

#include <functional>

// Runs work in a forked copy of the test and returns its exit code, or -1
// when it did not exit normally. The child never returns into the test
// framework: it leaves with _exit, and an exception counts as failure (1).
int RunInChild(const std::function<int()>& work);

// As RunInChild, but the child first gives up root, so that file permissions
// apply to it as they do to a user. Returns CannotDropPrivileges when the
// child is root and cannot become another user.
int RunUnprivileged(const std::function<int()>& work);
inline constexpr int CannotDropPrivileges = 77;
