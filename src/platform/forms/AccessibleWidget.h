// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessibleWidget>
#include <QString>

// A text as a screen reader is given it in a name or a description: in its
// usual width (Unicode's compatibility composition, NFKC). The program's
// Japanese texts write Latin letters, digits and signs in full width
// ("ＣＰＵ", "ｍｓ", "％") and some katakana in half width, as it was
// designed; speech (espeak-ng under Orca 43) reads the full-width letters as
// character codes and the per cent sign not at all. The screen keeps them as
// written.
QString SpokenForm(const QString& text);

// The base of the program's accessible interfaces: every name and
// description it gives goes through SpokenForm; what an interface says is
// its Text.
class TAccessibleWidget : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    QString text(QAccessible::Text t) const final;

protected:
    // What the control says, as written; Qt's presentation of a widget by
    // default.
    virtual QString Text(QAccessible::Text t) const { return QAccessibleWidget::text(t); }
};
