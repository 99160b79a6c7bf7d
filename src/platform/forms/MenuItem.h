#pragma once

#include "forms/ControlEvents.h"

#include <QAction>
#include <QMenu>

// A popup menu command. Its check mark changes only when the program sets
// it, as OnClick does for a toggling command; Qt's own toggling on a click
// (Qt 6.4) is undone before OnClick runs.
class TMenuItem : public QAction {
    Q_OBJECT

public:
    TMenuItem(QMenu* menu, const QString& caption);

    bool Checked() const { return isChecked(); }
    void SetChecked(bool value);
    // The default command of its menu, drawn in bold.
    void SetDefault(bool value);

    TNotifyEvent OnClick;
};
