/*
 * Shows a modal message box, or hands the message to a hook instead when one is set.
 */
#include "MessageBox.h"

#include "Application.h"

#include <QMessageBox>

namespace {
TMessageBoxHook& Hook() {
    // Built at the first call, so it is ready whenever it is asked for.
    static TMessageBoxHook hook;
    return hook;
}
} // namespace

// Returns the previous hook for restoring; an empty one brings the box back.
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
    QMessageBox box(kind == TMessageBoxKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                    caption, text, QMessageBox::Ok);
    box.exec();
}

void ShowMessage(const QString& text) {
    ShowMessageBox(TMessageBoxKind::Information, Application->Title(), text);
}
