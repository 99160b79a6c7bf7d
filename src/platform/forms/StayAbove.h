// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

// Keeps a window the program shows over its forms (a message box, the file
// chooser) in front of the program's other windows where they overlap, in
// two ways. It puts the window on top while any other visible window of the
// program is: being transient for its owner is not enough, as openbox 3.6,
// metacity 3.46 and icewm 3.3 keep a transient in its owner's layer, below
// every window of the on-top layer, such as the strip. And it lowers the
// windows that go without the window manager (the strip under a manager that
// tiles or frames it) while the window shows, and raises them again when it
// hides. Call it before the window shows; it changes nothing for a window
// without an on-top or unmanaged one beside it.
void StayAboveProgramWindows(QWidget* window);

// Whether the window has stepped below another of the program's windows
// that shows now (see StayAboveProgramWindows).
bool SteppedBelow(const QWidget* window);
