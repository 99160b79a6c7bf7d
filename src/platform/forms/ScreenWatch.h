// SPDX-License-Identifier: MIT
#pragma once

#include "forms/ControlEvents.h"

#include <QObject>

class QScreen;

// Tells when the screens change while the program runs: a screen plugged in
// or out, or a screen's size, place or pixel ratio changed (a new
// resolution, a new arrangement, another scale). Qt reports each screen's
// changes on that screen, so the watch follows the screens as they come and
// go. OnChange runs through the application's dispatcher, once the change
// is complete.
class TScreenWatch : public QObject {
    Q_OBJECT

public:
    explicit TScreenWatch(QObject* parent = nullptr);

    TNotifyEvent OnChange;

private:
    void Watch(QScreen* screen);
    void Changed();
    // One change of a screen comes as several signals (its geometry, then
    // its free area): they are taken together, after the loop has passed.
    bool FPending = false;
};
