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
        sigaction(signal, &action, nullptr);
    }
}
