// SPDX-License-Identifier: MIT
#pragma once

#include "forms/AccessibleWidget.h"

class QLineEdit;

// What a screen reader finds of a one-line edit: an editable text, named by
// its buddy label, whose text, value, every line of its text interface and
// its one run of text attributes are the whole text it shows. Qt 6.4's own
// interface gives each character an empty run of attributes, which Orca 43
// reads as the text without its last character (1000 as "100"), while it
// reads a selection in full: Tab to the interval said "1000 selected" and
// then "100 selected".
class TAccessibleLineEdit : public TAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TAccessibleLineEdit(QLineEdit* edit);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    using TAccessibleWidget::text;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    // A line, a paragraph, a sentence or the whole is the whole text.
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int* startOffset, int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int* startOffset, int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

protected:
    QString Text(QAccessible::Text t) const override;

private:
    QLineEdit* Edit() const;
    // The text as the edit shows it (a password's as its marks).
    QString Shown() const;
};

// Has Qt's accessibility make a TAccessibleLineEdit for every line edit.
void InstallAccessibleLineEdits();
