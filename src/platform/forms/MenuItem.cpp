// SPDX-License-Identifier: MIT
#include "forms/MenuItem.h"

#include "forms/Application.h"

#include <QSignalBlocker>

TMenuItem::TMenuItem(QMenu* menu, const QString& caption) : QAction(caption, menu) {
    // Checkable from the start so that a check mark can come and go; Qt
    // reserves the mark's column for every item of the menu anyway.
    setCheckable(true);
    menu->addAction(this);
    connect(this, &QAction::triggered, this, [this] {
        {
            const QSignalBlocker blocker(this);
            setChecked(!isChecked());
        }
        if (OnClick) {
            Application->Dispatch([this] { OnClick(this); });
        }
    });
}

void TMenuItem::SetChecked(bool value) {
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
