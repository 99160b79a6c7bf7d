// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

// Puts a window the program shows over its forms (a message box, the file
// chooser) on top while any other visible window of the program is: it then
// stays in front of that window where they overlap. Being transient for its
// owner is not enough: openbox 3.6, metacity 3.46 and icewm 3.3 keep a
// transient in its owner's layer, below every window of the on-top layer,
// such as the strip. Call it before the window shows; it
// changes nothing for a window without an on-top one beside it.
void StayAboveOnTopWindows(QWidget* window);
