// SPDX-License-Identifier: MIT
#pragma once

#include "core/Exception.h"

#include <QString>

// The message of the registry error that work raises, or "" for none. For
// tests that link the class library.
template <class F> QString RegistryError(F&& work) {
    try {
        work();
    } catch (const ERegistryException& error) {
        return error.Message();
    }
    return {};
}
