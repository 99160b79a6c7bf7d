// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

// Puts a window the program shows over its forms (a message box, the file
// chooser) on top while any other visible window of the program is: it then
// stays in front of that window where they overlap. Being transient for its
// owner is not enough: openbox 3.6, metacity 3.46 and icewm 3.3 keep a
// transient in its owner's layer, below every window of the on-top layer,
// such as the strip. A window that goes without the window manager (the
// strip under a manager that tiles or frames it) steps below while the
// window shows, and comes up again when it hides. Call it before the window
// shows; it changes nothing for a window without an on-top or unmanaged one
// beside it.
void StayAboveOnTopWindows(QWidget* window);

// Whether the window has stepped below another of the program's windows
// that shows now (see StayAboveOnTopWindows).
bool SteppedBelow(const QWidget* window);
