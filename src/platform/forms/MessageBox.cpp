// SPDX-License-Identifier: MIT
#include "forms/MessageBox.h"

#include "forms/FontSubstitutes.h"
#include "forms/StayAbove.h"

#include <QMessageBox>
#include <QPointer>

namespace {
TMessageBoxHook& Hook() {
    static TMessageBoxHook hook;
    return hook;
}
} // namespace

TMessageBoxHook SetMessageBoxHook(TMessageBoxHook hook) {
    TMessageBoxHook old = std::move(Hook());
    Hook() = std::move(hook);
    return old;
}

bool ShowMessageBox(TMessageBoxKind kind, const QString& caption, const QString& text,
                    QWidget* ownerWindow) {
    if (Hook()) {
        Hook()(kind, caption, text);
        return false;
    }
    EnsureFontSubstitutes();
    const QPointer<QWidget> owner = ownerWindow;
    QMessageBox box(kind == TMessageBoxKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                    caption, text, QMessageBox::Ok, owner);
    StayAboveProgramWindows(&box);
    box.exec();
    return true;
}
