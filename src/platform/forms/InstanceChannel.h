// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

// One strip per user and display. A later start of the program, from the
// applications menu, a run dialog or a key the user bound to it, is the
// keyboard's way to the strip: it asks the running instance to bring its
// window forward with the focus, and ends. The instances meet at a socket
// named for the display in the user's runtime folder ($XDG_RUNTIME_DIR) or,
// without one, in a folder of the user's own under the system's temporary
// folder; each folder is used only when it belongs to the user and no one
// else may enter it, and a request counts only from a process of the same
// user. A socket left by an instance that crashed is taken over.
struct TInstanceStart {
    // Another instance runs and took the request: this one ends.
    bool Running = false;
    // This instance's channel, open while it lives; none where it could not
    // be made, and the program runs without it.
    std::unique_ptr<QObject> Channel;
    // Why there is no channel.
    QString Problem;
};

// display: the display's name as the program uses it (DISPLAY, or Qt's
// -display option). bringForward runs on the GUI thread for each request.
TInstanceStart StartInstance(const QString& display, std::function<void()> bringForward);

// The socket's name for a display: the display without its screen number,
// in characters safe in a file name (":0.0" and ":0" are one display).
QString InstanceSocketName(const QString& display);
