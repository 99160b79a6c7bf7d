// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <memory>

// The X session manager's end of session, a log-off or a shutdown, halts the
// program as a signal at shutdown does (see core/HaltOnShutdown.h): at once,
// with exit code 0, without the main form's close handler, saving nothing.
// Qt (6.4) turns the session manager's "die" message into a quit of the
// application, which first closes every window and so would run the close
// handler; the returned object stops that quit and halts instead, for as long
// as it lives. Needs the Qt application object.
std::unique_ptr<QObject> HaltOnSessionManagerEnd();

// A window of the program that another client destroys (xdotool windowclose,
// xkill -id in some versions, a window manager's forced close) ends the
// program as a lost display does: at once, with exit code 1, one line on the
// standard error, without the main form's close handler, saving nothing.
// Left alone, the program would run on for ever with no window to reach it
// by. Qt's own re-creation of a window is no such end. Watches for as long
// as the returned object lives; needs the Qt application object.
std::unique_ptr<QObject> EndOnWindowDestroyed();
