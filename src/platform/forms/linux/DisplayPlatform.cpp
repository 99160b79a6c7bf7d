// SPDX-License-Identifier: MIT
#include "forms/linux/DisplayPlatform.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <xcb/xcb.h>

// Steers Qt towards X11 through the environment, then tests by a trial connection whether the X
// display takes clients. The test reads the QT_QPA_PLATFORM that the first step may set, so the
// order matters.
void PreferX11Platform() {
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        return;
    }
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") && qEnvironmentVariableIsSet("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("xcb"));
    }
}

// An empty string is a failure too (no display named), so callers must test the optional, not the
// text.
std::optional<std::string> UnreachableX11Display(std::string_view platformOption,
                                                 std::string_view displayOption) {
    const std::string platform = !platformOption.empty()
                                     ? std::string(platformOption)
                                     : qEnvironmentVariable("QT_QPA_PLATFORM").toStdString();
    // Another platform reports its own failures. With none named, Qt may
    // choose Wayland where a Wayland display is set.
    if (!platform.empty() && !platform.starts_with("xcb")) {
        return std::nullopt;
    }
    if (platform.empty() && qEnvironmentVariableIsSet("WAYLAND_DISPLAY")) {
        return std::nullopt;
    }
    const std::string display = !displayOption.empty()
                                    ? std::string(displayOption)
                                    : qEnvironmentVariable("DISPLAY").toStdString();
    if (display.empty()) {
        return display;
    }
    // xcb_connect returns an object even when it fails, never null, so the error is asked of it
    // and xcb_disconnect frees it either way.
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection(
        xcb_connect(display.c_str(), nullptr), xcb_disconnect);
    if (xcb_connection_has_error(connection.get())) {
        return display;
    }
    return std::nullopt;
}
