// SPDX-License-Identifier: MIT
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class QWidget;

// What the forms need of the window system beyond what Qt gives. Each system
// has its own implementation in a folder of its own (linux/: X11, through the
// connection of Qt's xcb platform); CMake picks the one that is built.

// Prefers the window system the program was made for, where the session
// offers a choice: on Linux, X11 (through XWayland) over Wayland, as the
// strip must place itself and stay above other windows, which Wayland does
// not let a client do; also where the environment asks Qt programs for
// Wayland. Call before the QApplication is made.
void PreferNativeWindowSystem();

// Whether the window system tells the program where its windows are; where
// it does not (native Wayland), a window's place is only the one the program
// last gave it.
bool WindowPlacesAreKnown();

// Has the toolkit wake the program once per refresh and no more: on Linux,
// Qt's own event dispatcher on poll(2) rather than GLib's, and window contents
// sent to the X server as plain images rather than through shared memory.
// Call before the QApplication is made.
void PreferLeanEventLoop();

// Waits, for as long as patience at most, until the display that Qt is about
// to use takes clients, where Qt is about to use the native window system.
// Returns the name of a display that never did ("" when none is set at all),
// else nothing. Qt 6.4 aborts the process, and leaves a core, when its X11
// platform finds no display, so the entry point asks first. A display that
// is named but not there is asked for again until patience runs out: at a
// session's start the program may come before the server takes clients; one
// that is not named at all is not waited for. platformOption and
// displayOption are the values of Qt's -platform and -display options, empty
// when not given. Call after PreferNativeWindowSystem.
std::optional<std::string> WaitForDisplay(std::string_view platformOption,
                                          std::string_view displayOption,
                                          std::chrono::milliseconds patience);

// Keeps a top-level window off the taskbar and the pager (on X11
// _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER, which Qt 6.4 does
// not set for tool windows): a window about to be mapped carries the state
// when the window manager takes it, a mapped one asks the window manager.
// Does nothing where the window is not on the native window system's screen,
// as on Qt's offscreen platform, or before its native window is made.
void SetSkipTaskbarAndPager(QWidget* window);

// Whether the window is on the screen as it asked to be, as the window system
// has it now: the rectangle asked (in Qt's coordinates), with no frame or
// border of the window manager's around it.
// Nothing where that cannot be told: not on an X11 screen, or not shown.
// Window managers that tile or frame every window they take answer no, as
// do those that place a window themselves: a borderless strip then keeps
// its size and place only outside the manager's care, as menus are.
std::optional<bool> ShownAsAsked(QWidget* window, const QRect& asked);

// Calls covered whenever a window in the window manager's care comes over
// part of this window, which goes without the manager (override-redirect):
// nothing but the program stacks such a window, and a manager raising the
// window it activates puts that over every other (bspwm 0.9, sway 1.7 with
// XWayland). Call it whenever the window shows; nothing on a window in the
// manager's care, or where the window is not on an X11 screen.
void WatchCoveringWindows(QWidget* window, std::function<void()> covered);

// Asks the window manager to activate a shown window as a person's request,
// which it grants even where it refuses an application's; elsewhere, Qt's own
// request.
void ActivateWindow(QWidget* window);

// Where the window's outer frame stands on the screen as the window system
// (the X server) has it now; nothing when the window is not on its screen.
// Qt's own idea of a window's place can lag behind, or be lost when the
// window manager reparents the window (seen with Qt 6.4).
std::optional<QPoint> ServerFramePosition(QWidget* window);
// The same in the server's own pixels, with the outer frame's size.
std::optional<QRect> ServerFrameRect(QWidget* window);
// Asks the server for the window's size in its own pixels and nothing else:
// Qt's resize would move the window too, through the place Qt keeps in its
// own pixels, which a screen of a fractional scale may have rounded. False
// where there is no X server to ask.
bool ResizeOnServer(QWidget* window, QSize size);

// Has the toolkit take the window's place on the screen from the window
// system as it is now. Qt 6.4 on X11 reads the place of a reparented window
// when the server reports the window's move into its new frame; when it reads
// before the window manager has put the frame in its place (a race, lost in
// about half the starts under openbox), it keeps the frame's first place,
// (0, 0), and no later report mends it. Everything Qt maps from the window to
// the screen is then wrong, down to where a screen reader is told the window
// is. Call it once the window is on the screen.
void TellToolkitServerPlace(QWidget* window);

// The frame the window manager draws around the window as the window system
// has it now, none for a window without one; nothing when the window is not
// on its screen. Qt's own idea of the frame can be left from a moment when
// the window manager was still framing the window, and is only renewed when
// the window moves (seen with Qt 6.4).
std::optional<QMargins> ServerFrameMargins(QWidget* window);

// Where the pointer is on the screen as the window system (the X server) has
// it now, in its own pixels; nothing when the window is not on its screen.
std::optional<QPoint> ServerPointerPosition(QWidget* window);
