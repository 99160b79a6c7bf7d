// SPDX-License-Identifier: MIT
#include "forms/AccessibleLineEdit.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPointer>

namespace {
QAccessibleInterface* LineEditFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(QLineEdit::staticMetaObject.className())) {
        return new TAccessibleLineEdit(static_cast<QLineEdit*>(object));
    }
    return nullptr;
}

// Lets an edit's selection go only once the focus has moved on. Qt 6.4's
// line edit drops its selection as it loses the focus, before the next
// control takes it, and tells so: a screen reader then says "text
// unselected" of the edit the user is leaving (Orca 43 does, after every Tab
// out of an edit that the Tab into it had selected whole). The edit keeps
// its selection through the focus change, as it does when its window is
// left, and drops it right after, which a screen reader then hears of an
// edit it no longer follows.
class TSelectionAfterFocus : public QObject {
public:
    static TSelectionAfterFocus* Instance() {
        static TSelectionAfterFocus filter;
        return &filter;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::FocusOut) {
            return false;
        }
        auto* edit = qobject_cast<QLineEdit*>(watched);
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (!edit || !edit->hasSelectedText() || reason == Qt::ActiveWindowFocusReason ||
            reason == Qt::PopupFocusReason) {
            return false;
        }
        QFocusEvent keeping(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(edit, &keeping);
        QMetaObject::invokeMethod(
            edit,
            [edit = QPointer<QLineEdit>(edit)] {
                if (edit && !edit->hasFocus()) {
                    edit->deselect();
                }
            },
            Qt::QueuedConnection);
        return true;
    }
};

// Boundaries that take in the whole of a text of one line.
bool WholeLine(QAccessible::TextBoundaryType boundaryType) {
    return boundaryType == QAccessible::LineBoundary ||
           boundaryType == QAccessible::ParagraphBoundary ||
           boundaryType == QAccessible::SentenceBoundary || boundaryType == QAccessible::NoBoundary;
}
} // namespace

TAccessibleLineEdit::TAccessibleLineEdit(QLineEdit* edit)
    : TAccessibleWidget(edit, QAccessible::EditableText) {
    // Made the first time a screen reader asks of the edit: without one,
    // the edit is left as Qt makes it.
    edit->installEventFilter(TSelectionAfterFocus::Instance());
}

QLineEdit* TAccessibleLineEdit::Edit() const {
    return static_cast<QLineEdit*>(widget());
}

QString TAccessibleLineEdit::Shown() const {
    return Edit()->displayText();
}

void* TAccessibleLineEdit::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface) {
        return static_cast<QAccessibleTextInterface*>(this);
    }
    return TAccessibleWidget::interface_cast(type);
}

QAccessible::State TAccessibleLineEdit::state() const {
    QAccessible::State state = TAccessibleWidget::state();
    state.editable = !Edit()->isReadOnly();
    state.readOnly = Edit()->isReadOnly();
    state.selectableText = true;
    state.passwordEdit = Edit()->echoMode() != QLineEdit::Normal;
    return state;
}

QString TAccessibleLineEdit::Text(QAccessible::Text t) const {
    if (t == QAccessible::Value) {
        return Shown();
    }
    return TAccessibleWidget::Text(t);
}

void TAccessibleLineEdit::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = 0;
    *endOffset = 0;
    if (selectionIndex == 0 && Edit()->hasSelectedText()) {
        *startOffset = Edit()->selectionStart();
        *endOffset = Edit()->selectionEnd();
    }
}

int TAccessibleLineEdit::selectionCount() const {
    return Edit()->hasSelectedText() ? 1 : 0;
}

void TAccessibleLineEdit::addSelection(int startOffset, int endOffset) {
    setSelection(0, startOffset, endOffset);
}

void TAccessibleLineEdit::removeSelection(int selectionIndex) {
    if (selectionIndex == 0) {
        Edit()->deselect();
    }
}

void TAccessibleLineEdit::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex == 0) {
        Edit()->setSelection(startOffset, endOffset - startOffset);
    }
}

int TAccessibleLineEdit::cursorPosition() const {
    return Edit()->cursorPosition();
}

void TAccessibleLineEdit::setCursorPosition(int position) {
    Edit()->setCursorPosition(position);
}

QString TAccessibleLineEdit::text(int startOffset, int endOffset) const {
    const QString shown = Shown();
    if (startOffset < 0 || endOffset < startOffset || startOffset > shown.size()) {
        return {};
    }
    return shown.mid(startOffset, endOffset - startOffset);
}

QString TAccessibleLineEdit::textBeforeOffset(int offset,
                                              QAccessible::TextBoundaryType boundaryType,
                                              int* startOffset, int* endOffset) const {
    if (WholeLine(boundaryType)) {
        // Nothing comes before the one line.
        *startOffset = -1;
        *endOffset = -1;
        return {};
    }
    return QAccessibleTextInterface::textBeforeOffset(offset, boundaryType, startOffset, endOffset);
}

QString TAccessibleLineEdit::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                             int* startOffset, int* endOffset) const {
    if (WholeLine(boundaryType)) {
        *startOffset = -1;
        *endOffset = -1;
        return {};
    }
    return QAccessibleTextInterface::textAfterOffset(offset, boundaryType, startOffset, endOffset);
}

QString TAccessibleLineEdit::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                          int* startOffset, int* endOffset) const {
    if (WholeLine(boundaryType)) {
        const QString shown = Shown();
        *startOffset = 0;
        *endOffset = static_cast<int>(shown.size());
        return shown;
    }
    return QAccessibleTextInterface::textAtOffset(offset, boundaryType, startOffset, endOffset);
}

int TAccessibleLineEdit::characterCount() const {
    return static_cast<int>(Shown().size());
}

QRect TAccessibleLineEdit::characterRect(int offset) const {
    const QString shown = Shown();
    if (offset < 0 || offset >= shown.size()) {
        return {};
    }
    // Where the edit puts the caret in front of and behind the character.
    const QLineEdit* edit = Edit();
    const QFontMetrics metrics = edit->fontMetrics();
    const QRect area = edit->contentsRect().marginsRemoved(edit->textMargins());
    const int left = metrics.horizontalAdvance(shown.left(offset));
    const int width = metrics.horizontalAdvance(shown.at(offset));
    const int top = area.top() + (area.height() - metrics.height()) / 2;
    return QRect(edit->mapToGlobal(QPoint(area.left() + left, top)),
                 QSize(width, metrics.height()));
}

int TAccessibleLineEdit::offsetAtPoint(const QPoint& point) const {
    const QPoint at = Edit()->mapFromGlobal(point);
    if (!Edit()->rect().contains(at)) {
        return -1;
    }
    return Edit()->cursorPositionAt(at);
}

void TAccessibleLineEdit::scrollToSubstring(int, int endIndex) {
    Edit()->setCursorPosition(endIndex);
}

QString TAccessibleLineEdit::attributes(int, int* startOffset, int* endOffset) const {
    // One run without attributes over the whole text. A screen reader reads
    // a text run by run: Qt 6.4 gives each offset an empty run of its own,
    // and Orca then reads every character but the last.
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

void InstallAccessibleLineEdits() {
    static const bool installed = [] {
        QAccessible::installFactory(LineEditFactory);
        return true;
    }();
    Q_UNUSED(installed);
}
