// SPDX-License-Identifier: MIT
#include "AccessibleBitmapLabel.h"

#include "AccessibleFigureBar.h"
#include "BMPLabel.h"
#include "FigureBar.h"

#include <QCoreApplication>

namespace {
// Returning null lets Qt go on to other factories. Qt also asks with the names of an object's base
// classes, so a class derived from TBitmapLabel can arrive here too, and the cast holds for it.
QAccessibleInterface* BitmapLabelFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(TBitmapLabel::staticMetaObject.className())) {
        return new TAccessibleBitmapLabel(static_cast<TBitmapLabel*>(object));
    }
    return nullptr;
}
} // namespace

// Joins hint, shown text and unit, leaving out the unit when there is none; with nothing shown the
// hint stands alone. The texts go into one arg call, so a percent sign followed by a digit in one
// of them is not taken for a placeholder.
QString SpokenName(const TBitmapLabel* label, const QString& shown) {
    if (shown.isEmpty()) {
        return label->Hint();
    }
    const QString unit = label->accessibleDescription();
    return unit.isEmpty() ? QStringLiteral("%1 %2").arg(label->Hint(), shown)
                          : QStringLiteral("%1 %2 %3").arg(label->Hint(), shown, unit);
}

TAccessibleBitmapLabel::TAccessibleBitmapLabel(TBitmapLabel* label)
    : TAccessibleWidget(label, QAccessible::StaticText) {}

// The cast relies on the constructor, which accepts nothing but a TBitmapLabel.
TBitmapLabel* TAccessibleBitmapLabel::Label() const {
    return static_cast<TBitmapLabel*>(widget());
}

// A label that belongs to no bar counts as having a reading; otherwise the bar decides.
bool TAccessibleBitmapLabel::HasReading() const {
    const TFigureBar* bar = FigureBarOf(Label());
    return !bar || bar->HasReading(Label());
}

// Empty until there is a reading. The text methods below build on this, so before then they report
// no characters, whatever the label itself holds.
QString TAccessibleBitmapLabel::Shown() const {
    return HasReading() ? Label()->Shown() : QString();
}

// The result travels as void*, so each cast must first select the matching base; returning this
// directly could give the caller a wrong address.
void* TAccessibleBitmapLabel::interface_cast(QAccessible::InterfaceType type) {
    switch (type) {
    case QAccessible::TextInterface:
        return static_cast<QAccessibleTextInterface*>(this);
    case QAccessible::ValueInterface:
        return static_cast<QAccessibleValueInterface*>(this);
    default:
        return TAccessibleWidget::interface_cast(type);
    }
}

// A label in a bar reports the bar as its parent.
QAccessibleInterface* TAccessibleBitmapLabel::parent() const {
    if (TFigureBar* bar = FigureBarOf(Label())) {
        return QAccessible::queryAccessibleInterface(bar);
    }
    return TAccessibleWidget::parent();
}

QString TAccessibleBitmapLabel::Text(QAccessible::Text t) const {
    switch (t) {
    case QAccessible::Name:
        // Without a reading the name says so after the hint, instead of speaking a figure that was
        // never read.
        if (!HasReading()) {
            return QCoreApplication::translate("AccessibleBitmapLabel", "%1 読み取り前")
                .arg(Label()->Hint());
        }
        return SpokenName(Label(), Shown());
    case QAccessible::Value:
        if (!HasReading()) {
            return QCoreApplication::translate("AccessibleBitmapLabel", "読み取り前");
        }
        return Shown();
    case QAccessible::Description:
        // The hint and the unit are in the name already; said twice, they
        // would be read twice.
        return {};
    default:
        return TAccessibleWidget::Text(t);
    }
}

void TAccessibleBitmapLabel::selection(int, int* startOffset, int* endOffset) const {
    *startOffset = 0;
    *endOffset = 0;
}

QString TAccessibleBitmapLabel::text(int startOffset, int endOffset) const {
    const QString shown = Shown();
    // The end offset is exclusive: 2 to 4 of "456789" is "67". A start equal to the length gives
    // an empty text, and mid cuts off an end beyond it.
    if (startOffset < 0 || endOffset < startOffset || startOffset > shown.size()) {
        return {};
    }
    return shown.mid(startOffset, endOffset - startOffset);
}

int TAccessibleBitmapLabel::characterCount() const {
    return static_cast<int>(Shown().size());
}

QRect TAccessibleBitmapLabel::characterRect(int offset) const {
    const int count = characterCount();
    if (offset < 0 || offset >= count) {
        return {};
    }
    // The glyphs share the label's width evenly, stretched or not.
    const TBitmapLabel* label = Label();
    // Both edges come from the same formula, so rounding leaves no gap or overlap: eight
    // characters over 54 pixels give 0 to 6, then 6 to 13. The check above keeps count from being
    // zero here.
    const int left = label->Width() * offset / count;
    const int right = label->Width() * (offset + 1) / count;
    return QRect(label->mapToGlobal(QPoint(left, 0)), QSize(right - left, label->Height()));
}

int TAccessibleBitmapLabel::offsetAtPoint(const QPoint& point) const {
    const int count = characterCount();
    const QPoint at = Label()->mapFromGlobal(point);
    // A point inside the rectangle has x from 0 to width - 1, so the division below has a non-zero
    // width and its result stays below count: x 53 of 54 with six characters gives 5.
    if (count == 0 || !Label()->rect().contains(at)) {
        return -1;
    }
    return at.x() * count / Label()->Width();
}

QString TAccessibleBitmapLabel::attributes(int, int* startOffset, int* endOffset) const {
    // One run without attributes over the whole text: a screen reader reads
    // a text run by run, and empty runs would leave out its last character
    // (see TAccessibleLineEdit).
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

// An invalid QVariant stands for no reading yet, so that it cannot be mistaken for a figure of
// zero.
QVariant TAccessibleBitmapLabel::currentValue() const {
    return HasReading() ? Label()->Figure() : QVariant();
}

void InstallAccessibleBitmapLabels() {
    // The static's initialiser runs once, so calling this again does not register the factory
    // twice.
    static const bool installed = [] {
        QAccessible::installFactory(BitmapLabelFactory);
        return true;
    }();
    Q_UNUSED(installed);
}
