// SPDX-License-Identifier: MIT
#pragma once

#include <QCheckBox>
#include <QPointer>

class QRect;

// A check box whose state is kept here until its control is made with the
// rest of a form's parts, as TEdit keeps its text.
class TCheckBox {
public:
    bool Checked() const { return FControl ? FControl->isChecked() : FChecked; }
    void SetChecked(bool value);

    // The control, on parent, holding the state from now on.
    QCheckBox* MakeControl(QWidget* parent, const QString& caption, const QRect& bounds);
    // nullptr until made.
    QCheckBox* Control() const { return FControl; }

private:
    bool FChecked = false;
    QPointer<QCheckBox> FControl;
};
