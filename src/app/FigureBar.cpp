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
    // window is inactive, the focus changes quietly, and Qt hands it here at
    // the next activation in its usual order: after the window's own news.
    if (event->type() == QEvent::WindowDeactivate) {
        setFocus(Qt::OtherFocusReason);
    }
    return QWidget::event(event);
}
