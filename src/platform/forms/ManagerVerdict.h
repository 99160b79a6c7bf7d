// SPDX-License-Identifier: MIT
#pragma once

#include <QMargins>
#include <QRect>
#include <vector>

// Whether the window manager shows a borderless window as it asks (its size,
// its place, no frame or border, above the others where it asks to be), read
// from what the window system says and nothing else: no clock, no guess of
// how long a manager takes. A pure function of the facts, so that every
// start order and every manager's answer is a row of a table.

// What the window system (the X server) says about the window and its
// manager, in the server's pixels.
struct TManagerFacts {
    // A window manager runs: the ICCCM manager selection (WM_S0 on X11) has
    // an owner.
    bool ManagerRuns = false;
    // The window is mapped and every ancestor of it too.
    bool Viewable = false;
    // The manager has taken the window: it wrote WM_STATE on it, or put it
    // into a frame of its own.
    bool Taken = false;
    // The window's own place on the screen and size, and the border the
    // server draws around it.
    QRect Client;
    int ClientBorder = 0;
    // The child of the root that holds the window (the manager's frame, or
    // the window itself) with its border, as the screen shows it.
    QRect Outer;
    // The frame the manager says it draws (_NET_FRAME_EXTENTS), none when
    // it says nothing.
    QMargins FrameExtents;
    // The rectangle the window asked for, and the places it asked for
    // earlier that the server has not yet reported back: a manager still
    // carrying them out has not answered yet.
    QRect Asked;
    std::vector<QPoint> PendingPlaces;
    // The window asked to stay above the others, and a window in the
    // manager's care is shown over part of it all the same.
    bool AskedAbove = false;
    bool CoveredByManaged = false;
};

enum class TManagerVerdict {
    // The manager has not answered yet: wait for the next fact, however long.
    NoVerdictYet,
    // Shown as asked: the window stays in the manager's care.
    Honoured,
    // Shown otherwise, or no manager stacks it: the window goes without the
    // manager (override-redirect on X11), as menus do.
    TakeOutOfCare,
};

TManagerVerdict JudgeManager(const TManagerFacts& facts);
