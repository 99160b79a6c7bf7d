// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <functional>

class QEvent;
class QWidget;

enum TMouseButton { mbLeft, mbRight, mbMiddle };
using TShiftState = Qt::KeyboardModifiers;

using TNotifyEvent = std::function<void(QObject* Sender)>;
using TMouseEvent =
    std::function<void(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(QObject* Sender, TShiftState Shift, int X, int Y)>;
// Key is the virtual-key code (see VirtualKeys.h); a handler may change it.
using TKeyEvent = std::function<void(QObject* Sender, unsigned short& Key, TShiftState Shift)>;

// The mouse events of a control or a form. Route() hands one Qt event of the
// control to them through the application's dispatcher, with X and Y in the
// control's client coordinates. A right-button release opens the window's popup
// menu at the cursor, after OnMouseUp has run.
struct TMouseEvents {
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;

    // True when the event was a mouse event and has been handled.
    bool Route(QWidget* control, QEvent* event) const;
};

// The key events of a control. Route() hands one Qt event of the control to
// them through the application's dispatcher and lets the control have it too.
// A release counts only in the control that got the key's press: the Enter
// that chooses a menu command and is let go once that command has put the
// focus here raises no OnKeyUp, nor does a release of an autorepeated key.
class TKeyEvents {
public:
    TKeyEvent OnKeyUp;

    void Route(QWidget* control, QEvent* event);

private:
    // Qt key codes pressed in the control and not yet released.
    QList<int> FPressed;
};
