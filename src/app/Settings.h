// SPDX-License-Identifier: MIT
#pragma once

#include "core/Exception.h"
#include "forms/Application.h"
#include "registry/Registry.h"

#include <QString>
#include <optional>

// The program's settings: one key under HKEY_CURRENT_USER, reached one value
// at a time. Every access is a cycle of its own, open, read or write one
// value, close, so that two instances closing at once interleave their
// values and never hold the key between two of them.

// Where the settings live under HKEY_CURRENT_USER.
inline const QString SettingsKey = QStringLiteral("Software\\qel\\RIREzura");

// Reports, in the standard error box, the trouble the settings store met
// with the settings file while Reg served a handler's step (a file that
// cannot be read or parsed, so that the defaults were taken).
inline void ReportSettingsTrouble(TRegistry& Reg) {
    for (const ERegistryException& trouble : Reg.TakeTrouble()) {
        Application->ShowException(trouble);
    }
}

// Runs a handler's step of settings reads or writes and then reports the
// trouble they met, also when the step fails, before its error. The box
// comes once the step is done: a box runs an event loop, and a tick that ran
// in the middle of the step would take the registry object to its own root.
template <class Step> void ReportingSettingsTrouble(TRegistry& Reg, Step step) {
    try {
        step();
    } catch (const Exception&) {
        ReportSettingsTrouble(Reg);
        throw;
    }
    ReportSettingsTrouble(Reg);
}

// One open-read-close cycle of a setting, with read one of the registry's
// typed reads (ReadInteger, ReadBool, ReadString). Nothing when the key does
// not open, which is no error: the caller takes the value's default. A value
// that is absent or of another type raises the read's error; the key is
// closed first, so that the next cycle opens it from the root again rather
// than below itself.
template <class T>
std::optional<T> ReadSetting(TRegistry& Reg, const QString& name,
                             T (TRegistry::*read)(const QString&)) {
    if (!Reg.OpenKey(SettingsKey, false)) {
        return std::nullopt;
    }
    std::optional<T> value;
    try {
        value = (Reg.*read)(name);
    } catch (const Exception&) {
        Reg.CloseKey();
        throw;
    }
    Reg.CloseKey();
    return value;
}

// The same cycle where a value that cannot be read must not stop what reads
// it: its error is reported in the standard error box and the value is taken
// as fallback, as when the key does not open. The next close writes every
// value again, and so mends the file.
template <class T>
T ReadSettingOr(TRegistry& Reg, const QString& name, T (TRegistry::*read)(const QString&),
                const T& fallback) {
    T value = fallback;
    Application->Dispatch([&] {
        ReportingSettingsTrouble(Reg,
                                 [&] { value = ReadSetting(Reg, name, read).value_or(fallback); });
    });
    return value;
}

// One open-write-close cycle of a setting; write(Reg, name) writes the value.
// A key that cannot be made loses the value as surely as a refused write
// does, so it is reported the same way: the caller stops, and the next close
// tries again. Skipping it in silence would lose the user's settings without
// a word. A failed write leaves the key open; the caller's next change of
// root, or its CloseKey, closes it.
template <class Write> void WriteSetting(TRegistry& Reg, const QString& name, Write write) {
    if (!Reg.OpenKey(SettingsKey, true)) {
        throw Reg.SetDataFailed(name);
    }
    write(Reg, name);
    Reg.CloseKey();
}
