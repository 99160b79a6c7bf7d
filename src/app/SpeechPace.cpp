// SPDX-License-Identifier: MIT
#include "SpeechPace.h"

// Decides by window activity first, then by focus and the time since the last speech.
TTelling WhenToTell(bool windowActive, bool focused, std::optional<long long> spokenMs) {
    if (!windowActive) {
        return {TTelling::TWhen::AtActivation};
    }
    // Spoken 3000 ms ago gives a wait of 7000; exactly 10000, a negative time or none falls
    // through to Now.
    if (focused && spokenMs && *spokenMs >= 0 && *spokenMs < SpeechPause) {
        return {TTelling::TWhen::AfterPause, static_cast<int>(SpeechPause - *spokenMs)};
    }
    return {TTelling::TWhen::Now};
}
