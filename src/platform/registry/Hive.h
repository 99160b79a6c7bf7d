// SPDX-License-Identifier: MIT
#pragma once

#include "registry/RegistryValue.h"

#include <QString>
#include <optional>
#include <vector>

// The contents of a hive: its sections (keys, by full path such as
// "HKEY_CURRENT_USER\Software\qel") in the order they were written, each with
// its values in order. Paths and value names compare without regard to case,
// as the Windows registry does, but keep the case they were first written in.
class THive {
public:
    struct TNamedValue {
        QString Name;
        TRegValue Value;
    };
    struct TSection {
        QString Path;
        std::vector<TNamedValue> Values;
    };

    const std::vector<TSection>& Sections() const { return FSections; }
    bool IsEmpty() const { return FSections.empty(); }

    // A key exists when its own section or the section of any key below it
    // does: a REGEDIT file need not list the keys above the ones with values.
    bool KeyExists(const QString& path) const;

    // Adds an empty section for the key unless it has one. The part of the
    // path that matches keys already present takes their case. True when
    // something was added.
    bool CreateKey(const QString& path);

    const TRegValue* FindValue(const QString& path, const QString& name) const;

    // Sets a value, creating its key's section when needed; an existing value
    // keeps its name's case. True when the hive changed.
    bool SetValue(const QString& path, const QString& name, const TRegValue& value);

    // Used by the parser: sections of the same key that appear twice merge,
    // and a value set twice keeps the last data.
    TSection& Section(const QString& path);

private:
    TSection* FindSection(const QString& path);
    const TSection* FindSection(const QString& path) const;
    QString CaseOfExistingKeys(const QString& path) const;

    std::vector<TSection> FSections;
};
