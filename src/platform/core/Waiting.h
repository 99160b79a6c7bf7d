// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

// A wait of the class library that can last (a lock another process holds)
// calls WhileWaiting between its tries, so that the program's windows go on
// painting meanwhile; the application sets the hook. Without a hook a wait
// only waits.
using TWaitingHook = std::function<void()>;

// Returns the old hook.
TWaitingHook SetWaitingHook(TWaitingHook hook);
void WhileWaiting();
