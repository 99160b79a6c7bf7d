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
