// SPDX-License-Identifier: MIT
#pragma once

class QKeyEvent;

// The virtual-key code of a key event as key handlers expect it (13 for
// Enter on either keyboard block, 27 for Escape, the capital letter or the
// digit for those keys); 0 for keys a handler has no code for.
unsigned short VirtualKeyOf(const QKeyEvent* event);

inline constexpr unsigned short VK_RETURN = 13;
inline constexpr unsigned short VK_ESCAPE = 27;
