#pragma once

class QWidget;

// Asks the window manager to keep a mapped top-level window off the taskbar
// and the pager (_NET_WM_STATE_SKIP_TASKBAR, _NET_WM_STATE_SKIP_PAGER). Qt sets
// neither for tool windows. Does nothing off X11.
void SetSkipTaskbarAndPager(QWidget* window);
