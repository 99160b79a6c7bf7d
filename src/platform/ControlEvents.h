#pragma once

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
