// SPDX-License-Identifier: MIT
#include "forms/QtOptions.h"

#include <algorithm>
#include <array>

namespace {
// As Qt 6.4's QGuiApplication, QApplication and xcb platform plugin read
// them. -geometry, -title and -icon are Qt's only where X11 is the default
// platform, which is this program's case; where Qt leaves one of them in
// argv after all, the entry point reports it as unknown.
constexpr std::array<std::string_view, 17> WithValue = {
    "-platformpluginpath",
    "-platform",
    "-platformtheme",
    "-qwindowgeometry",
    "-qwindowtitle",
    "-qwindowicon",
    "-geometry",
    "-title",
    "-icon",
    "-plugin",
    "-session",
    "-style",
    "-stylesheet",
    "-qmljsdebugger",
    "-display",
    "-name",
    "-visual",
};
constexpr std::array<std::string_view, 7> Alone = {
    "-reverse", "-testability", "-widgetcount", "-qdevel", "-qdebug", "-nograb", "-dograb",
};
constexpr std::array<std::string_view, 3> WithValueAfterEquals = {
    "-style=",
    "-stylesheet=",
    "-qmljsdebugger=",
};
} // namespace

std::string_view QtOptionName(std::string_view argument) {
    if (argument.starts_with("--")) {
        argument.remove_prefix(1);
    }
    return argument;
}

TQtOption QtOptionOf(std::string_view argument) {
    if (!argument.starts_with('-')) {
        return TQtOption::None;
    }
    const std::string_view name = QtOptionName(argument);
    if (std::ranges::find(WithValue, name) != WithValue.end()) {
        return TQtOption::WithValue;
    }
    if (std::ranges::find(Alone, name) != Alone.end()) {
        return TQtOption::Alone;
    }
    if (std::ranges::any_of(WithValueAfterEquals,
                            [name](std::string_view prefix) { return name.starts_with(prefix); })) {
        return TQtOption::Alone;
    }
    return TQtOption::None;
}
