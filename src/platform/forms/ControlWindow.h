// SPDX-License-Identifier: MIT
#pragma once

class QPoint;
class QPointF;

// What the mouse events of a control need of the window the control is in;
// a form is such a window. The events reach the form through this alone, as
// the form holds events of its own.
class TControlWindow {
public:
    // A button went down over the window with none held before: a drag may
    // start, from the window's place as it is now (the window manager may
    // have moved the window since the program last set its place).
    virtual void StartPointerDrag() = 0;
    // The last button held went up.
    virtual void EndPointerDrag() = 0;
    // The pointer's place on the screen, given as Qt has it, as the window
    // counts screen points: during a drag, in the one count its place is
    // given in for the drag's whole length.
    virtual QPoint PointerOnScreen(const QPointF& globalPos) const = 0;
    // Opens the window's popup menu, if any, with its top-left corner at a
    // screen point.
    virtual void PopupAt(const QPoint& globalPos) = 0;

protected:
    ~TControlWindow() = default;
};
