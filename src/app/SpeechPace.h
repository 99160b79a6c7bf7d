// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

// When a screen reader may be told that a figure says something new. It
// speaks what the focused object now says, unasked: a focused figure tells
// it at most once per SpeechPause, as often as a screen reader speaks a
// changing progress bar by default (Orca: every 10 s), and the latest when
// the pause is over. An inactive window's figure tells nothing, as the
// screen reader may still take it for the focus when another program's
// window has the keys; it tells what it says at the window's next
// activation. A figure without the focus tells each change, which a screen
// reader keeps without speaking it.
inline constexpr int SpeechPause = 10000;

struct TTelling {
    enum class TWhen { Now, AfterPause, AtActivation };
    TWhen When;
    // For AfterPause: how long from now, in milliseconds.
    int WaitMs = 0;
};

// spokenMs: the milliseconds since the figure last spoke while focused (its
// focus, or a change told), if it has.
TTelling WhenToTell(bool windowActive, bool focused, std::optional<long long> spokenMs);
