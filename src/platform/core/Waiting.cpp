// SPDX-License-Identifier: MIT
#include "core/Waiting.h"

#include <utility>

namespace {
TWaitingHook& Hook() {
    // Made on first use, so a hook can be set even before main.
    static TWaitingHook hook;
    return hook;
}
} // namespace

TWaitingHook SetWaitingHook(TWaitingHook hook) {
    return std::exchange(Hook(), std::move(hook));
}

void WhileWaiting() {
    // Calling an empty std::function would throw.
    if (Hook()) {
        Hook()();
    }
}
