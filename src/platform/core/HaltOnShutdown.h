// SPDX-License-Identifier: MIT
#pragma once

// A system shutdown, a log-off or a plain kill ends the program at once, as a
// halt: the close handler does not run and nothing is saved, and the program
// leaves with exit code 0. A signal the program inherited as ignored (nohup's
// SIGHUP, a background launch's SIGINT) stays ignored. Call once, at the
// start of main.
void InstallHaltOnShutdown();

// Ends the program at once with exit code 0, as a halt: no destructors, no
// exit handlers, nothing written on the way out. Safe inside a signal handler.
[[noreturn]] void Halt();
