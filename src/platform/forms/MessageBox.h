// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <functional>

class QWidget;

// Every box the program shows goes through here, so that tests can take the
// boxes instead of letting one block.
enum class TMessageBoxKind {
    Error,         // the stop icon, OK
    Information,   // no icon, OK
    ErrorQuestion, // the stop icon, Yes and No
};

// Takes a box instead of showing it; what it returns is the answer to a
// question, Yes for true, and counts for nothing with other boxes.
using TMessageBoxHook =
    std::function<bool(TMessageBoxKind kind, const QString& caption, const QString& text)>;

// Replaces the on-screen boxes; an empty hook brings them back. Returns the old hook.
TMessageBoxHook SetMessageBoxHook(TMessageBoxHook hook);

// The box itself; the application's error report and ShowMessage both end
// here. It stands in front of its owner; without an owner it is a window of
// its own. Whether the box was on the screen, rather than taken by the hook,
// and for a question whether the answer was Yes.
struct TMessageBoxResult {
    bool Shown = false;
    bool Yes = false;
};
TMessageBoxResult ShowMessageBox(TMessageBoxKind kind, const QString& caption, const QString& text,
                                 QWidget* owner);
