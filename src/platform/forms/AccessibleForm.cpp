// SPDX-License-Identifier: MIT
#include "forms/AccessibleForm.h"

#include "forms/Form.h"

#include <QAccessibleWidget>

namespace {
QAccessibleInterface* FormFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(TForm::staticMetaObject.className())) {
        return new QAccessibleWidget(static_cast<TForm*>(object), QAccessible::Window);
    }
    return nullptr;
}
} // namespace

void InstallAccessibleForms() {
    static const bool installed = [] {
        QAccessible::installFactory(FormFactory);
        return true;
    }();
    Q_UNUSED(installed);
}
