// SPDX-License-Identifier: MIT
#include "forms/StayAbove.h"

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace {
// The windows that stepped below, once for each window that shows now.
QList<const QWidget*> Below;

// Raises the windows it was given again once the window it watches hides.
class TRaiseWhenHidden : public QObject {
public:
    TRaiseWhenHidden(QWidget* watched, QList<QPointer<QWidget>> lowered)
        : QObject(watched), FLowered(std::move(lowered)) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide) {
            for (const QPointer<QWidget>& window : std::as_const(FLowered)) {
                Below.removeOne(window.data());
                if (window && window->isVisible()) {
                    window->raise();
                }
            }
            deleteLater();
        }
        return false;
    }

private:
    QList<QPointer<QWidget>> FLowered;
};
} // namespace

void StayAboveProgramWindows(QWidget* window) {
    bool onTop = false;
    // Windows that go without the window manager (the strip under i3 or
    // sway) are stacked by no one but the program: no window the manager
    // raises comes above them, so they step below while the window shows.
    QList<QPointer<QWidget>> unmanaged;
    for (QWidget* other : QApplication::topLevelWidgets()) {
        if (other == window || !other->isVisible()) {
            continue;
        }
        if (other->windowFlags().testFlag(Qt::X11BypassWindowManagerHint)) {
            unmanaged.append(other);
        } else if (other->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
            onTop = true;
        }
    }
    // A change of flags makes the native window anew, so it is made only
    // when the state changes, and the window is not on the screen yet.
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != onTop) {
        window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    }
    if (!unmanaged.isEmpty()) {
        for (const QPointer<QWidget>& other : std::as_const(unmanaged)) {
            Below.append(other.data());
            other->lower();
        }
        new TRaiseWhenHidden(window, std::move(unmanaged));
    }
}

bool SteppedBelow(const QWidget* window) {
    return Below.contains(window);
}
