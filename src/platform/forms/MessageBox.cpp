// SPDX-License-Identifier: MIT
#include "forms/MessageBox.h"

#include "forms/FontSubstitutes.h"
#include "forms/StayAbove.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace {
// Sends a box either to one replaceable hook or to a modal QMessageBox. The hook is a static made
// on first use; SetMessageBoxHook swaps it and ShowMessageBox tries it first, without a lock.
TMessageBoxHook& Hook() {
    static TMessageBoxHook hook;
    return hook;
}
} // namespace

TMessageBoxHook SetMessageBoxHook(TMessageBoxHook hook) {
    // Moving from a std::function leaves it in an unspecified state, so the assignment below must
    // come before any other use.
    TMessageBoxHook old = std::move(Hook());
    Hook() = std::move(hook);
    return old;
}

TMessageBoxResult ShowMessageBox(TMessageBoxKind kind, const QString& caption, const QString& text,
                                 QWidget* ownerWindow) {
    if (Hook()) {
        const bool yes = Hook()(kind, caption, text);
        return {false, kind == TMessageBoxKind::ErrorQuestion && yes};
    }
    EnsureFontSubstitutes();
    const QPointer<QWidget> owner = ownerWindow;
    const bool question = kind == TMessageBoxKind::ErrorQuestion;
    QMessageBox box(
        kind == TMessageBoxKind::Information ? QMessageBox::NoIcon : QMessageBox::Critical, caption,
        text, question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, owner);
    if (question) {
        // The answers in the program's language, as Windows words them;
        // Qt 6.4 has its own only where a translation of Qt is installed.
        box.button(QMessageBox::Yes)
            ->setText(QCoreApplication::translate("MessageBox", "はい(&Y)"));
        box.button(QMessageBox::No)
            ->setText(QCoreApplication::translate("MessageBox", "いいえ(&N)"));
        // Enter pressed straight away answers No.
        box.setDefaultButton(QMessageBox::No);
    }
    StayAboveProgramWindows(&box);
    // Blocks in a nested event loop until the box closes; a box with only OK never gives Yes.
    return {true, box.exec() == QMessageBox::Yes};
}
