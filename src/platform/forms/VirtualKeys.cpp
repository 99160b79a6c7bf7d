// SPDX-License-Identifier: MIT
#include "forms/VirtualKeys.h"

#include <QKeyEvent>

// Translates Qt key codes with a switch for the named keys and a range test for the rest.
unsigned short VirtualKeyOf(const QKeyEvent* event) {
    const int key = event->key();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    default:
        break;
    }
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)) {
        // Qt numbers these keys as ASCII does: Key_A is 65, Key_0 is 48.
        return static_cast<unsigned short>(key);
    }
    return 0;
}
