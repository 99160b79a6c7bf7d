// SPDX-License-Identifier: MIT
#include "AccessibleFigureBar.h"

#include "BMPLabel.h"
#include "FigureBar.h"

namespace {
// Presents the strip's figure labels to Qt's accessibility as the children of one status bar,
// although in the widget tree they are siblings of the bar widget. The factory makes the interface
// for a figure bar, and the child lookups then go through the bar's own list of figures, whose
// order gives the child indexes. FigureBarOf goes the other way, from a label to the bar that
// lists it.
QAccessibleInterface* FigureBarFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(TFigureBar::staticMetaObject.className())) {
        return new TAccessibleFigureBar(static_cast<TFigureBar*>(object));
    }
    // Null lets Qt go on to the other installed factories.
    return nullptr;
}
} // namespace

TAccessibleFigureBar::TAccessibleFigureBar(TFigureBar* bar)
    : TAccessibleWidget(bar, QAccessible::StatusBar) {}

TFigureBar* TAccessibleFigureBar::Bar() const {
    return static_cast<TFigureBar*>(widget());
}

QRect TAccessibleFigureBar::rect() const {
    // The bar has no size of its own; what it presents is the strip's face.
    const QWidget* form = Bar()->parentWidget();
    return QRect(form->mapToGlobal(QPoint(0, 0)), form->size());
}

int TAccessibleFigureBar::childCount() const {
    return static_cast<int>(Bar()->Figures().size());
}

QAccessibleInterface* TAccessibleFigureBar::child(int index) const {
    const QList<TBitmapLabel*>& figures = Bar()->Figures();
    if (index < 0 || index >= figures.size()) {
        return nullptr;
    }
    return QAccessible::queryAccessibleInterface(figures.at(index));
}

int TAccessibleFigureBar::indexOfChild(const QAccessibleInterface* child) const {
    if (!child) {
        return -1;
    }
    // An object that is no digit label casts to null, which gives -1 as long as the list holds no
    // null.
    return static_cast<int>(Bar()->Figures().indexOf(qobject_cast<TBitmapLabel*>(child->object())));
}

QAccessibleInterface* TAccessibleFigureBar::childAt(int x, int y) const {
    const QList<TBitmapLabel*>& figures = Bar()->Figures();
    // Later ones paint over earlier ones.
    for (auto it = figures.crbegin(); it != figures.crend(); ++it) {
        QAccessibleInterface* figure = QAccessible::queryAccessibleInterface(*it);
        if (figure && figure->rect().contains(x, y)) {
            return figure;
        }
    }
    return nullptr;
}

TFigureBar* FigureBarOf(const QWidget* label) {
    const QWidget* form = label->parentWidget();
    if (!form) {
        return nullptr;
    }
    for (TFigureBar* bar : form->findChildren<TFigureBar*>(Qt::FindDirectChildrenOnly)) {
        for (const TBitmapLabel* figure : bar->Figures()) {
            if (figure == label) {
                return bar;
            }
        }
    }
    return nullptr;
}

void InstallAccessibleFigureBars() {
    // The initializer of a static runs once, so a repeated call does not install the factory
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(FigureBarFactory);
        return true;
    }();
    Q_UNUSED(installed);
}
