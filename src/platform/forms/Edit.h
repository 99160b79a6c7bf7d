// SPDX-License-Identifier: MIT
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QString>

class QRect;

// A one-line edit whose text is kept here until its control is made with the
// rest of a form's parts: a form that is never shown still has the text,
// and a text set before the control exists is the one it shows. Making a
// line edit lays out its text, which needs the font database.
class TEdit {
public:
    explicit TEdit(QString text) : FText(std::move(text)) {}

    QString Text() const { return FControl ? FControl->text() : FText; }
    void SetText(const QString& value);

    // The control, on parent, holding the text from now on.
    QLineEdit* MakeControl(QWidget* parent, const QRect& bounds);
    // nullptr until made.
    QLineEdit* Control() const { return FControl; }

private:
    QString FText;
    QPointer<QLineEdit> FControl;
};
