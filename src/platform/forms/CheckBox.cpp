// SPDX-License-Identifier: MIT
#include "forms/CheckBox.h"

void TCheckBox::SetChecked(bool value) {
    if (FControl) {
        FControl->setChecked(value);
    } else {
        FChecked = value;
    }
}

QCheckBox* TCheckBox::MakeControl(QWidget* parent, const QString& caption, const QRect& bounds) {
    FControl = new QCheckBox(caption, parent);
    // Carries over the state set before the control existed; while the control lives, FChecked is
    // neither read nor updated.
    FControl->setChecked(FChecked);
    FControl->setGeometry(bounds);
    return FControl;
}
