// SPDX-License-Identifier: MIT
#pragma once

#include "StoredSettings.h"
#include "core/Exception.h"
#include "forms/Application.h"
#include "registry/Registry.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <type_traits>

// The program's settings: one key under HKEY_CURRENT_USER, reached one value
// at a time. Every access is a cycle of its own, open, read or write one
// value, close, so that two instances closing at once interleave their
// values and never hold the key between two of them.

// Where the settings live under HKEY_CURRENT_USER: the maker "qel", the
// program "RIREzura". The same word names two other things, each kept as it
// was designed: the statistics value of the processor usage
// ("KERNEL\RIREzura", registry/DynData.cpp) and the label that shows it
// (TFMain::BLRIREzura). They share the word, not a meaning; settings files of
// every version are found under this key.
inline const QString SettingsKey = QStringLiteral("Software\\qel\\RIREzura");

// Reports, in the standard error box, the trouble the settings store met
// with the settings file while Reg served a handler's step (a file that
// cannot be read or parsed, so that the defaults were taken).
inline void ReportSettingsTrouble(TRegistry& Reg) {
    for (const ERegistryException& trouble : Reg.TakeTrouble()) {
        Application->ShowException(trouble);
    }
}

// Runs a handler's step of settings reads or writes, writes what the step
// wrote to the file in one update (Flush), and then reports the trouble they
// met, also when the step fails, before its error. The box comes once the
// step is done: a box runs an event loop, and a tick that ran in the middle
// of the step would take the registry object to its own root.
template <class Step> void ReportingSettingsTrouble(TRegistry& Reg, Step step) {
    try {
        step();
        Reg.Flush();
    } catch (const Exception&) {
        ReportSettingsTrouble(Reg);
        throw;
    }
    ReportSettingsTrouble(Reg);
}

// The registry's typed read of a setting's type.
template <class T> T ReadStored(TRegistry& Reg, const QString& name) {
    if constexpr (std::is_same_v<T, std::int32_t>) {
        return Reg.ReadInteger(name);
    } else if constexpr (std::is_same_v<T, bool>) {
        return Reg.ReadBool(name);
    } else {
        static_assert(std::is_same_v<T, QString>);
        return Reg.ReadString(name);
    }
}

// A setting's default as the type its reads give.
template <class T> T StoredDefault(const TStoredSetting& setting) {
    if constexpr (std::is_same_v<T, QString>) {
        return std::get<QLatin1StringView>(setting.Default);
    } else {
        return std::get<T>(setting.Default);
    }
}

// The default as the settings file would hold it: a number, 0 or 1 for a
// flag, a text in quotes.
QString StoredDefaultText(const TStoredSetting& setting);

// A failed read of a setting, as the user is told of it: the registry's
// error, and on a second line the file, and the default when it is used.
ERegistryException SettingReadFailed(const ERegistryException& error, const TStoredSetting& setting,
                                     bool defaultUsed);

// One open-read-close cycle of a setting. Nothing when the key does not
// open, which is no error: the caller takes the value's default; nothing
// either for a value added later that an earlier version's file lacks, or
// for one on a line of the file that does not parse (told apart). A
// first value that is absent, or any value of another type, raises the
// read's error with the file named; the key is closed first, so that the
// next cycle opens it from the root again rather than below itself.
template <class T>
std::optional<T> ReadSetting(TRegistry& Reg, const TStoredSetting& setting,
                             bool defaultUsed = false) {
    if (!Reg.OpenKey(SettingsKey, false)) {
        return std::nullopt;
    }
    const QString name = setting.Name;
    std::optional<T> value;
    try {
        // A value whose line in the file does not parse takes its default,
        // as the box about that file says, and the reads go on: stopping
        // there would lose the values of the lines that parse, which the
        // next close would then overwrite with defaults.
        if ((!setting.AddedLater || Reg.ValueExists(name)) && !Reg.ValueLost(name)) {
            value = ReadStored<T>(Reg, name);
        }
    } catch (const ERegistryException& error) {
        Reg.CloseKey();
        throw SettingReadFailed(error, setting, defaultUsed);
    } catch (const Exception&) {
        Reg.CloseKey();
        throw;
    }
    Reg.CloseKey();
    return value;
}

// The same cycle where a value that cannot be read must not stop what reads
// it: its error is reported in the standard error box and the default is
// taken, as when the key does not open. The next close writes every value
// again, and so mends the file.
template <class T> T ReadSettingOrDefault(TRegistry& Reg, const TStoredSetting& setting) {
    T value = StoredDefault<T>(setting);
    Application->Dispatch([&] {
        ReportingSettingsTrouble(Reg, [&] {
            if (auto read = ReadSetting<T>(Reg, setting, true)) {
                value = *read;
            }
        });
    });
    return value;
}

// One open-write-close cycle of a setting, written with the registry's
// write of its type.
// A key that cannot be made loses the value as surely as a refused write
// does, so it is reported the same way: the caller stops, and the next close
// tries again. Skipping it in silence would lose the user's settings without
// a word. A failed write leaves the key open; the caller's next change of
// root, or its CloseKey, closes it.
template <class T> void WriteSetting(TRegistry& Reg, const TStoredSetting& setting, T value) {
    const QString name = setting.Name;
    if (!Reg.OpenKey(SettingsKey, true)) {
        throw Reg.SetDataFailed(name);
    }
    if constexpr (std::is_same_v<T, std::int32_t>) {
        Reg.WriteInteger(name, value);
    } else if constexpr (std::is_same_v<T, bool>) {
        Reg.WriteBool(name, value);
    } else {
        static_assert(std::is_same_v<T, QString>);
        Reg.WriteString(name, value);
    }
    Reg.CloseKey();
}
