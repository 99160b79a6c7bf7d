// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Picks Qt's X11 platform on a Wayland session that has XWayland: the strip
// must place itself and stay above other windows, which Wayland does not let a
// client do. Call before the QApplication is made.
void PreferX11Platform();

// Whether Qt is about to use its X11 platform and no X server answers on the
// display it would connect to: then that display's name ("" when DISPLAY is
// not set and no -display option was given), else nothing. Qt 6.4 aborts the
// process, and leaves a core, when its X11 platform finds no display, so the
// entry point asks first. platformOption and displayOption are the values of
// Qt's -platform and -display options, empty when not given. Call after
// PreferX11Platform.
std::optional<std::string> UnreachableX11Display(std::string_view platformOption,
                                                 std::string_view displayOption);
