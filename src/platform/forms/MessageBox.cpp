#include "forms/MessageBox.h"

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

void ShowMessageBox(TMessageBoxKind kind, const QString& caption, const QString& text,
                    QWidget* ownerWindow) {
    if (Hook()) {
        Hook()(kind, caption, text);
        return;
    }
    const QPointer<QWidget> owner = ownerWindow;
    QMessageBox box(kind == TMessageBoxKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                    caption, text, QMessageBox::Ok, owner);
    box.exec();
    if (owner && owner->isVisible()) {
        owner->activateWindow();
    }
}
