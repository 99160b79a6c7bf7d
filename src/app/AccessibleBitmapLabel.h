// SPDX-License-Identifier: MIT
#pragma once

#include "forms/AccessibleWidget.h"

#include <QString>

class TBitmapLabel;

// What a screen reader finds of a digit label: a label named by what it
// says, its hint, the figure and the figure's unit ("CPU usage 25 %"), whose
// text and value are the characters it shows, the caption's characters that
// have a glyph ("1,048,576"; a failure text shows nothing, and the name is
// the hint alone). A screen reader says a label by its name, pointed at or
// focused, so the name holds the figure. The unit is the label's accessible
// description, as the program sets it. A figure of the strip that has had no
// reading yet shows the digits it was designed with: it is named by its hint
// and words that say so, its value is those words, and it has no text. The
// label paints its figures itself, so Qt knows nothing of them without this.
class TAccessibleBitmapLabel : public TAccessibleWidget,
                               public QAccessibleTextInterface,
                               public QAccessibleValueInterface {
public:
    explicit TAccessibleBitmapLabel(TBitmapLabel* label);

    void* interface_cast(QAccessible::InterfaceType type) override;
    // A figure is found in the strip's figure bar where one holds it.
    QAccessibleInterface* parent() const override;
    using TAccessibleWidget::text;

    // The text interface: read-only, without a caret or a selection.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    // The value interface: the figure as a number, read-only.
    QVariant currentValue() const override;
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return {}; }
    QVariant minimumValue() const override { return {}; }
    QVariant minimumStepSize() const override { return {}; }

protected:
    QString Text(QAccessible::Text t) const override;

private:
    TBitmapLabel* Label() const;
    // What the label shows as a reading: nothing before its first.
    QString Shown() const;
    bool HasReading() const;
};

// The name a screen reader says for label while it shows these characters.
QString SpokenName(const TBitmapLabel* label, const QString& shown);

// Has Qt's accessibility make a TAccessibleBitmapLabel for every digit label.
void InstallAccessibleBitmapLabels();
