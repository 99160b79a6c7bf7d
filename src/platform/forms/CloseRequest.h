// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <memory>

// A window that takes the window system's close requests (the window
// manager's close button, its keys, a pager's close) also while a modal
// window, such as a message box or the file chooser, blocks it. Qt 6.4 drops
// such a request (QGuiApplicationPrivate::processCloseEvent sends no close
// event to a blocked window), so that nothing would happen after the box
// either; the window keeps it and carries it out once it is unblocked.
class TCloseRequestTarget {
public:
    // Whether a modal window blocks this window now.
    virtual bool BlockedByModalWindow() const = 0;
    // The window system asked to close this window while it was blocked.
    virtual void CloseRequestedWhileBlocked() = 0;

protected:
    ~TCloseRequestTarget() = default;
};

// Tells each of the program's windows that is a TCloseRequestTarget of a
// close request that comes while it is blocked, before Qt sees the request.
// Watches for as long as the returned object lives; needs the Qt
// application object.
std::unique_ptr<QObject> KeepBlockedCloseRequests();
