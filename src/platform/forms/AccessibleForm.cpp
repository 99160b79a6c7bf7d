// SPDX-License-Identifier: MIT
#include "forms/AccessibleForm.h"

#include "forms/Form.h"
#include "forms/Image.h"

#include "forms/AccessibleWidget.h"

namespace {
// Whether a screen reader is offered a control of a form. A hidden control
// is not there for a user; a picture without a name is decoration: a
// background behind the figures would be found first under the pointer and
// read as a nameless filler in front of what it carries.
bool Offered(QWidget* control) {
    if (control->isWindow() || control->isHidden()) {
        return false;
    }
    if (const auto* image = qobject_cast<TImage*>(control)) {
        return !image->Hint().isEmpty();
    }
    return true;
}

// Whether a control is found right under its form: one that a screen reader
// finds inside another object of the form (a group that it belongs to) is
// found there alone.
bool FoundHere(QWidget* control, const QWidget* form) {
    const QAccessibleInterface* found = QAccessible::queryAccessibleInterface(control);
    const QAccessibleInterface* parent = found ? found->parent() : nullptr;
    return !parent || parent->object() == form;
}

// A form presented as a window, named by its caption, with the controls a
// screen reader is offered as its children, in their creation order.
class TAccessibleForm : public TAccessibleWidget {
public:
    explicit TAccessibleForm(TForm* form) : TAccessibleWidget(form, QAccessible::Window) {}

    int childCount() const override { return static_cast<int>(Children().size()); }

    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> children = Children();
        if (index < 0 || index >= children.size()) {
            return nullptr;
        }
        return QAccessible::queryAccessibleInterface(children.at(index));
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child || !child->object()) {
            return -1;
        }
        return static_cast<int>(Children().indexOf(qobject_cast<QWidget*>(child->object())));
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        // The topmost offered control under the point: later ones paint over
        // earlier ones.
        const QList<QWidget*> children = Children();
        for (auto it = children.crbegin(); it != children.crend(); ++it) {
            QAccessibleInterface* control = QAccessible::queryAccessibleInterface(*it);
            if (control && control->rect().contains(x, y)) {
                return control;
            }
        }
        return nullptr;
    }

private:
    QList<QWidget*> Children() const {
        QList<QWidget*> offered;
        for (QObject* object : widget()->children()) {
            if (auto* control = qobject_cast<QWidget*>(object);
                control && Offered(control) && FoundHere(control, widget())) {
                offered.append(control);
            }
        }
        return offered;
    }
};

QAccessibleInterface* FormFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(TForm::staticMetaObject.className())) {
        return new TAccessibleForm(static_cast<TForm*>(object));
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
