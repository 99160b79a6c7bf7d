// SPDX-License-Identifier: MIT
#include "forms/AccessibleWidget.h"

// The virtual Text() supplies the wording; names and descriptions are then normalized, while other
// texts, such as values, pass unchanged.
QString SpokenForm(const QString& text) {
    return text.normalized(QString::NormalizationForm_KC);
}

QString TAccessibleWidget::text(QAccessible::Text t) const {
    const QString said = Text(t);
    if (t == QAccessible::Name || t == QAccessible::Description) {
        return SpokenForm(said);
    }
    return said;
}
