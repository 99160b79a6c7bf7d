#pragma once

#include <QObject>
#include <memory>

// The end of the user's session, a log-off or a shutdown, halts the program:
// it ends at once with exit code 0, the main form's close handler does not
// run and nothing is saved.

[[noreturn]] void Halt();

// SIGTERM (a shutdown, or a plain kill), SIGHUP (the session's terminal went
// away) and SIGINT halt the program. Safe to call before Qt is set up.
void HaltOnSignals();

// The X session manager's end of session halts the program too. Qt (6.4)
// turns the session manager's "die" message into a quit of the application,
// which first closes every window and so would run the close handler; the
// returned object stops that quit and halts instead, for as long as it lives.
// Needs the Qt application object.
std::unique_ptr<QObject> HaltOnSessionManagerEnd();
