#pragma once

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
