#include "forms/linux/DisplayPlatform.h"

#include <QByteArray>
#include <QtGlobal>

void PreferX11Platform() {
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        return;
    }
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") && qEnvironmentVariableIsSet("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("xcb"));
    }
}

void PreferLeanEventLoop() {
    // With GLib's dispatcher (Qt 6.4), every pass of the loop goes through
    // GLib's sources and wakes the thread more often than the timer asks.
    qputenv("QT_NO_GLIB", QByteArrayLiteral("1"));
    // A shared-memory put (Qt 6.4) waits for the server's completion event,
    // which wakes Qt's event reader thread and then the main thread once more
    // for every repaint. The strip's few hundred bytes gain nothing from
    // shared memory.
    qputenv("QT_XCB_NO_MITSHM", QByteArrayLiteral("1"));
}
