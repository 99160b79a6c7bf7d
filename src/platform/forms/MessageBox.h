#pragma once

#include <QString>
#include <functional>

class QWidget;

// Every box the program shows goes through here, so that tests can take the
// boxes instead of letting one block.
enum class TMessageBoxKind { Error, Information };

using TMessageBoxHook =
    std::function<void(TMessageBoxKind kind, const QString& caption, const QString& text)>;

// Replaces the on-screen boxes; an empty hook brings them back. Returns the old hook.
TMessageBoxHook SetMessageBoxHook(TMessageBoxHook hook);

// The box itself; the application's error report and ShowMessage both end
// here. It stands in front of its owner, which has the focus again once the
// box is gone, as the window manager alone does not promise; without an
// owner it is a window of its own.
void ShowMessageBox(TMessageBoxKind kind, const QString& caption, const QString& text,
                    QWidget* owner);
