// SPDX-License-Identifier: MIT
#pragma once

#include <csignal>
#include <cstring>
#include <unistd.h>

// Bounds a call that must never block: when the call has not returned within
// the given seconds, the test program ends with a message naming it, so a
// hang shows as a failure instead of a test that never ends. The bound is
// far above what the call takes on a busy machine; no test waits for it.
class TWatchdog {
public:
    TWatchdog(unsigned seconds, const char* what) {
        Name() = what;
        struct sigaction action {};
        action.sa_handler = [](int) {
            // Only async-signal-safe calls here.
            const char* head = "FAIL! still blocked: ";
            (void)!::write(STDERR_FILENO, head, std::strlen(head));
            (void)!::write(STDERR_FILENO, Name(), std::strlen(Name()));
            (void)!::write(STDERR_FILENO, "\n", 1);
            ::_exit(1);
        };
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGALRM, &action, nullptr);
        ::alarm(seconds);
    }
    ~TWatchdog() { ::alarm(0); }
    TWatchdog(const TWatchdog&) = delete;
    TWatchdog& operator=(const TWatchdog&) = delete;

private:
    static const char*& Name() {
        static const char* name = "";
        return name;
    }
};
