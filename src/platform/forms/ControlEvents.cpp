// SPDX-License-Identifier: MIT
#include "forms/ControlEvents.h"

#include "forms/Application.h"
#include "forms/ControlWindow.h"
#include "forms/VirtualKeys.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace {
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
    QWidget* window = control->window();
    auto* controlWindow = dynamic_cast<TControlWindow*>(window);
    // A double click is a press like any other.
    const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    if (controlWindow && press && (mouse->buttons() & ~mouse->button()) == Qt::NoButton) {
        controlWindow->StartPointerDrag();
    }
    // From the pointer's screen position, which the X server reports exactly,
    // and this control's origin as Qt has it now: a handler that converts
    // back with the same origin gets the pointer's true movement even while
    // Qt's idea of the window's place lags behind the server's (seen with
    // Qt 6.4). The control's origin is the window's plus its offset in the
    // window: Qt maps each point to the screen through the screen that holds
    // that point, so on screens of different scales a control's own origin
    // and the window's can lie on two screens, and only one origin for the
    // whole window keeps every movement of the pointer a movement of the
    // window. The pointer is counted as the window counts its place.
    const QPoint origin = window->mapToGlobal(QPoint(0, 0)) + control->mapTo(window, QPoint(0, 0));
    const QPoint pointer = controlWindow ? controlWindow->PointerOnScreen(mouse->globalPosition())
                                         : mouse->globalPosition().toPoint();
    const QPoint at = pointer - origin;
    const TShiftState shift = mouse->modifiers();
    if (type == QEvent::MouseMove) {
        if (OnMouseMove) {
            Application->Dispatch([&] { OnMouseMove(control, shift, at.x(), at.y()); });
        }
        return true;
    }
    TMouseButton button;
    const bool known = ToButton(mouse->button(), button);
    if (known && press && OnMouseDown) {
        Application->Dispatch([&] { OnMouseDown(control, button, shift, at.x(), at.y()); });
    }
    if (known && !press && OnMouseUp) {
        Application->Dispatch([&] { OnMouseUp(control, button, shift, at.x(), at.y()); });
    }
    // After the handlers, which still count in the drag's points.
    if (controlWindow && !press && mouse->buttons() == Qt::NoButton) {
        controlWindow->EndPointerDrag();
    }
    if (known && !press && button == mbRight && controlWindow) {
        controlWindow->PopupAt(mouse->globalPosition().toPoint());
    }
    return true;
}

void TKeyEvents::Route(QWidget* control, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (!FPressed.contains(key)) {
            FPressed.append(key);
        }
        break;
    }
    case QEvent::KeyRelease: {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        if (keyEvent->isAutoRepeat() || FPressed.removeAll(keyEvent->key()) == 0) {
            break;
        }
        if (OnKeyUp) {
            unsigned short key = VirtualKeyOf(keyEvent);
            const TShiftState shift = keyEvent->modifiers();
            Application->Dispatch([&] { OnKeyUp(control, key, shift); });
        }
        break;
    }
    case QEvent::FocusOut:
        // Keys let go while the focus is elsewhere are released there.
        FPressed.clear();
        break;
    default:
        break;
    }
}
