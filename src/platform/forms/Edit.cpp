// SPDX-License-Identifier: MIT
#include "forms/Edit.h"

void TEdit::SetText(const QString& value) {
    if (FControl) {
        FControl->setText(value);
    } else {
        // Reached before MakeControl, and again once the parent has deleted the control, which
        // sets the QPointer null.
        FText = value;
    }
}

QLineEdit* TEdit::MakeControl(QWidget* parent, const QRect& bounds) {
    FControl = new QLineEdit(FText, parent);
    FControl->setGeometry(bounds);
    return FControl;
}
