// SPDX-License-Identifier: MIT
#pragma once

#include "X11Session.h"

#include <QString>
#include <QStringList>
#include <map>
#include <memory>

// The sessions of a test program that runs its tests under several desktops
// in turn, one global data row ("desktop") each: a desktop's session is
// started when its first test runs and kept for the others, as Qt Test runs
// each test function under every row in turn.
class DesktopSessions {
public:
    explicit DesktopSessions(X11Session::TScreen screen = X11Session::TScreen::Fixed)
        : FScreen(screen) {}

    // The global data rows, one per desktop; call from initTestCase_data.
    static void AddRows(const QStringList& desktops);
    // The session of this desktop, started now when it is not yet; its
    // Error() says whether it is up.
    X11Session& Session(const QString& desktop);
    // The session of the running row's desktop.
    X11Session& Current();
    void Clear() { FSessions.clear(); }

private:
    X11Session::TScreen FScreen;
    std::map<QString, std::unique_ptr<X11Session>> FSessions;
};
