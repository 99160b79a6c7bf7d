// SPDX-License-Identifier: MIT
#include "core/HaltOnShutdown.h"

#include <csignal>
#include <initializer_list>
#include <unistd.h>

namespace {
// Only async-signal-safe calls here: the signal may come at any moment.
void HaltOnSignal(int) {
    Halt();
}
} // namespace

void Halt() {
    _exit(0);
}

void InstallHaltOnShutdown() {
    struct sigaction action {};
    action.sa_handler = HaltOnSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        // A signal the program was started with ignored stays ignored:
        // nohup ignores SIGHUP so that the program outlives its terminal, and
        // a shell ignores SIGINT for a program it starts in the background.
        struct sigaction inherited {};
        if (sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) {
            continue;
        }
        sigaction(signal, &action, nullptr);
    }
}
