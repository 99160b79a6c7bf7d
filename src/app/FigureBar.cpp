// SPDX-License-Identifier: MIT
#include "FigureBar.h"

#include <QEvent>

TFigureBar::TFigureBar(QWidget* form) : QWidget(form) {
    setFocusPolicy(Qt::TabFocus);
    setGeometry(0, 0, 0, 0);
}

bool TFigureBar::event(QEvent* event) {
    // A window comes back to the control that had its focus when it was
    // left; the strip comes back to all its figures instead. Taken while the
    // window is inactive, the focus moves without telling anyone, and Qt
    // gives it here at the next activation as it gives any window's focus:
    // after telling that the window became active.
    if (event->type() == QEvent::WindowDeactivate) {
        setFocus(Qt::OtherFocusReason);
    }
    return QWidget::event(event);
}
