/*
 * Sorts a widget's Qt events into presses, moves and releases and calls the matching handler, if
 * one is set. Other kinds of event return false and are left to the caller. A mouse event counts
 * as handled even when no handler is set.
 */
#include "ControlEvents.h"

#include "Application.h"
#include "Form.h"

#include <QMouseEvent>
#include <QWidget>

namespace {
// On false, result stays unset and must not be read.
bool ToButton(Qt::MouseButton button, TMouseButton& result) {
    switch (button) {
    case Qt::LeftButton:
        result = mbLeft;
        return true;
    case Qt::RightButton:
        result = mbRight;
        return true;
    case Qt::MiddleButton:
        result = mbMiddle;
        return true;
    default:
        return false;
    }
}
} // namespace

bool TMouseEvents::Route(QWidget* control, QEvent* event) const {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) {
        return false;
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    const TShiftState shift = mouse->modifiers();
    // Moves go first: Qt gives them NoButton, which ToButton would refuse.
    if (type == QEvent::MouseMove) {
        if (OnMouseMove) {
            Application->Dispatch([&] { OnMouseMove(control, shift, at.x(), at.y()); });
        }
        return true;
    }
    TMouseButton button;
    // A side button, say, runs no handler but is still reported as handled.
    if (!ToButton(mouse->button(), button)) {
        return true;
    }
    // A double click is a press like any other.
    if (type != QEvent::MouseButtonRelease) {
        if (OnMouseDown) {
            Application->Dispatch([&] { OnMouseDown(control, button, shift, at.x(), at.y()); });
        }
        return true;
    }
    if (OnMouseUp) {
        Application->Dispatch([&] { OnMouseUp(control, button, shift, at.x(), at.y()); });
    }
    if (button == mbRight) {
        // The cast is null, and no menu opens, when the window is no TForm.
        if (auto* form = qobject_cast<TForm*>(control->window())) {
            form->PopupAt(mouse->globalPosition().toPoint());
        }
    }
    return true;
}
