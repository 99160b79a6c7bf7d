// SPDX-License-Identifier: MIT
#include "forms/MessageBox.h"

#include "forms/Application.h"
#include "forms/Form.h"

#include <QApplication>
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

void ShowMessageBox(TMessageBoxKind kind, const QString& caption, const QString& text) {
    if (Hook()) {
        Hook()(kind, caption, text);
        return;
    }
    // The window active now owns the box, as a box's owner does on Windows:
    // the box stands in front of it, and the owner has the focus again once
    // the box is gone, which the window manager alone does not promise. Right
    // after another box or the file chooser, the focus may not be back yet:
    // the active form owns it then.
    QPointer<QWidget> owner = QApplication::activeWindow();
    if (!owner) {
        owner = TForm::ActiveForm();
    }
    QMessageBox box(kind == TMessageBoxKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                    caption, text, QMessageBox::Ok, owner);
    box.exec();
    if (owner && owner->isVisible()) {
        owner->activateWindow();
    }
}

void ShowMessage(const QString& text) {
    ShowMessageBox(TMessageBoxKind::Information, Application->Title(), text);
}
