#pragma once

// Picks Qt's X11 platform on a Wayland session that has XWayland: the strip
// must place itself and stay above other windows, which Wayland does not let a
// client do. Call before the QApplication is made.
void PreferX11Platform();
