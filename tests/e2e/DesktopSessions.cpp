// SPDX-License-Identifier: MIT
#include "DesktopSessions.h"

#include <QtTest>

// Supplies Qt Test's global desktop rows and finds or makes the session for the running one.
void DesktopSessions::AddRows(const QStringList& desktops) {
    QTest::addColumn<QString>("desktop");
    for (const QString& desktop : desktops) {
        QTest::newRow(qPrintable(desktop)) << desktop;
    }
}

X11Session& DesktopSessions::Current() {
    QFETCH_GLOBAL(QString, desktop);
    return Session(desktop);
}

X11Session& DesktopSessions::Session(const QString& desktop) {
    // A desktop not seen before gets a null entry here, which the check below fills.
    std::unique_ptr<X11Session>& session = FSessions[desktop];
    if (!session) {
        session = std::make_unique<X11Session>(desktop, FScreen);
    }
    return *session;
}
