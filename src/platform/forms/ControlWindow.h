#pragma once

class QPoint;

// What the mouse events of a control need of the window the control is in;
// a form is such a window. The events reach the form through this alone, as
// the form holds events of its own.
class TControlWindow {
public:
    // The window manager may have moved the window since the program last
    // set its place: a drag that starts now reads it again.
    virtual void ForgetFramePosition() = 0;
    // Opens the window's popup menu, if any, with its top-left corner at a
    // screen point.
    virtual void PopupAt(const QPoint& globalPos) = 0;

protected:
    ~TControlWindow() = default;
};
