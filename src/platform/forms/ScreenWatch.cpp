// SPDX-License-Identifier: MIT
#include "forms/ScreenWatch.h"

#include "forms/Application.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

// Hooks the screens present at the start and each one added later, and funnels their signals into
// Changed, which folds a burst into one OnChange call made from a zero timer.
TScreenWatch::TScreenWatch(QObject* parent) : QObject(parent) {
    for (QScreen* screen : QGuiApplication::screens()) {
        Watch(screen);
    }
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        Watch(screen);
        Changed();
    });
    // Qt (6.4) moves the windows of a removed screen to another before it
    // says so.
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this] { Changed(); });
}

// Qt drops these connections when the screen or the watch is destroyed, so a removed screen needs
// no disconnect.
void TScreenWatch::Watch(QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, [this] { Changed(); });
    connect(screen, &QScreen::availableGeometryChanged, this, [this] { Changed(); });
    connect(screen, &QScreen::physicalDotsPerInchChanged, this, [this] { Changed(); });
    connect(screen, &QScreen::logicalDotsPerInchChanged, this, [this] { Changed(); });
}

void TScreenWatch::Changed() {
    if (FPending) {
        return;
    }
    FPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the handler runs, so a change that arrives during OnChange schedules
        // another call instead of being lost.
        FPending = false;
        if (OnChange && Application) {
            Application->Dispatch([this] { OnChange(this); });
        }
    });
}
