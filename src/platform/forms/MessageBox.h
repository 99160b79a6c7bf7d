// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <functional>

// Every box the program shows goes through here, so that tests can take the
// boxes instead of letting one block.
enum class TMessageBoxKind { Error, Information };

using TMessageBoxHook =
    std::function<void(TMessageBoxKind kind, const QString& caption, const QString& text)>;

// Replaces the on-screen boxes; an empty hook brings them back. Returns the old hook.
TMessageBoxHook SetMessageBoxHook(TMessageBoxHook hook);

// The plain message box with an OK button, captioned with the application title.
void ShowMessage(const QString& text);

// The box itself; the application's error report and ShowMessage both end here.
void ShowMessageBox(TMessageBoxKind kind, const QString& caption, const QString& text);
