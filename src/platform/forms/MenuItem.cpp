// SPDX-License-Identifier: MIT
#include "forms/MenuItem.h"

#include "forms/Application.h"

#include <QSignalBlocker>

TMenuItem::TMenuItem(QMenu* menu, const QString& caption) : QAction(caption, menu) {
    // An item becomes checkable when it is first checked, so that a screen
    // reader announces a check state only for a command that has one. Qt
    // reserves the marks' column for every item of a menu with any
    // checkable item, so the items look the same either way.
    menu->addAction(this);
    connect(this, &QAction::triggered, this, [this] {
        if (isCheckable()) {
            const QSignalBlocker blocker(this);
            setChecked(!isChecked());
        }
        if (OnClick) {
            Application->Dispatch([this] { OnClick(this); });
        }
    });
}

void TMenuItem::SetChecked(bool value) {
    if (value) {
        setCheckable(true);
    }
    setChecked(value);
}

void TMenuItem::SetDefault(bool value) {
    auto* menu = qobject_cast<QMenu*>(parent());
    if (!menu) {
        return;
    }
    if (value) {
        menu->setDefaultAction(this);
    } else if (menu->defaultAction() == this) {
        menu->setDefaultAction(nullptr);
    }
}
