#pragma once

// Picks Qt's X11 platform on a Wayland session that has XWayland: the strip
// must place itself and stay above other windows, which Wayland does not let a
// client do. Call before the QApplication is made.
void PreferX11Platform();

// Has Qt wake the program once per refresh and no more: its own event
// dispatcher on poll(2) rather than GLib's, and window contents sent to the X
// server as plain images rather than through shared memory. Call before the
// QApplication is made.
void PreferLeanEventLoop();
