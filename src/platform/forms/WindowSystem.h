#pragma once

#include <QMargins>
#include <QPoint>
#include <optional>

class QWidget;

// What the forms need of the window system beyond what Qt gives. Each system
// has its own implementation in a folder of its own (linux/: X11, through the
// connection of Qt's xcb platform); CMake picks the one that is built.

// Prefers the window system the program was made for, where the session
// offers a choice: on Linux, X11 (through XWayland) over Wayland, as the
// strip must place itself and stay above other windows, which Wayland does
// not let a client do. Call before the QApplication is made.
void PreferNativeWindowSystem();

// Has the toolkit wake the program once per refresh and no more: on Linux,
// Qt's own event dispatcher on poll(2) rather than GLib's, and window contents
// sent to the X server as plain images rather than through shared memory.
// Call before the QApplication is made.
void PreferLeanEventLoop();

// Asks the window manager to keep a mapped top-level window off the taskbar
// and the pager (on X11 _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER,
// which Qt 6.4 does not set for tool windows). Does nothing where the window is not on
// the native window system's screen, as on Qt's offscreen platform.
void SetSkipTaskbarAndPager(QWidget* window);

// Where the window's outer frame stands on the screen as the window system
// (the X server) has it now; nothing when the window is not on its screen.
// Qt's own idea of a window's place can lag behind, or be lost when the
// window manager reparents the window (seen with Qt 6.4).
std::optional<QPoint> ServerFramePosition(QWidget* window);

// The frame the window manager draws around the window as the window system
// has it now, none for a window without one; nothing when the window is not
// on its screen. Qt's own idea of the frame can be left from a moment when
// the window manager was still framing the window, and is only renewed when
// the window moves (seen with Qt 6.4).
std::optional<QMargins> ServerFrameMargins(QWidget* window);
