// SPDX-License-Identifier: MIT
#pragma once

#include <QMargins>
#include <QPoint>
#include <optional>

class QWidget;

// Asks the window manager to keep a mapped top-level window off the taskbar
// and the pager (_NET_WM_STATE_SKIP_TASKBAR, _NET_WM_STATE_SKIP_PAGER). Qt sets
// neither for tool windows. Does nothing off X11.
void SetSkipTaskbarAndPager(QWidget* window);

// Where the window's outer frame stands on the screen as the X server has it
// now; nothing when the window is not on an X11 screen. Qt's own idea of a
// window's place can lag behind, or be lost when the window manager
// reparents the window.
std::optional<QPoint> ServerFramePosition(QWidget* window);

// The frame the window manager draws around the window as the X server has it
// now, none for a window without one; nothing when the window is not on an
// X11 screen. Qt's own idea of the frame can be left from a moment when the
// window manager was still framing the window, and is only renewed when the
// window moves.
std::optional<QMargins> ServerFrameMargins(QWidget* window);
