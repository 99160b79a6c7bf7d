// SPDX-License-Identifier: MIT
#include "forms/StayAbove.h"

#include <QApplication>
#include <QWidget>

void StayAboveOnTopWindows(QWidget* window) {
    bool onTop = false;
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other != window && other->isVisible() &&
            other->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
            onTop = true;
            break;
        }
    }
    // A change of flags makes the native window anew, so it is made only
    // when the state changes, and the window is not on the screen yet.
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != onTop) {
        window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    }
}
