// SPDX-License-Identifier: MIT
#pragma once

#include "registry/NameIndex.h"
#include "registry/RegistryValue.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// The contents of a hive: its sections (keys, by full path such as
// "HKEY_CURRENT_USER\Software\qel") in the order they were written, each with
// its values in order. Paths and value names compare without regard to case,
// as the Windows registry does, but keep the case they were first written in.
// Lookups go through name indexes, so that reading a file with hundreds of
// thousands of keys or values costs time in proportion to its size.
class THive {
public:
    struct TNamedValue {
        QString Name;
        TRegValue Value;

        friend bool operator==(const TNamedValue&, const TNamedValue&) = default;
    };
    struct TSection {
        QString Path;
        std::vector<TNamedValue> Values;

        friend bool operator==(const TSection&, const TSection&) = default;
    };

    // The same sections, names, types and data, in the same order and spelling.
    friend bool operator==(const THive& a, const THive& b) { return a.FSections == b.FSections; }

    const std::vector<TSection>& Sections() const { return FSections; }
    bool IsEmpty() const { return FSections.empty(); }

    // A key exists when its own section or the section of any key below it
    // does: a REGEDIT file need not list the keys above the ones with values.
    bool KeyExists(const QString& path) const;

    // Adds an empty section for the key unless it has one. The part of the
    // path that matches keys already present takes their case. True when
    // something was added.
    bool CreateKey(const QString& path);

    // Room for a file of so many keys (counting every key of every path),
    // whose paths hold so many characters, and so many values.
    void Reserve(std::size_t keys, std::size_t pathCharacters, std::size_t values);

    const TRegValue* FindValue(const QString& path, const QString& name) const;

    // Sets a value, creating its key's section when needed; an existing value
    // keeps its name's case. Sections of the same key that a file lists twice
    // merge this way, and a value set twice keeps the last data. True when
    // the hive changed.
    bool SetValue(const QString& path, const QString& name, const TRegValue& value);

private:
    // A key with no section, in FKeySections.
    static constexpr std::uint32_t NoSection = UINT32_MAX;

    // The key of a path, or nothing when it does not exist. Key 0 is the
    // nameless top above every path; key k > 0 is entry k - 1 of FChildren.
    std::optional<std::size_t> FindKey(const QString& path) const;
    // The index of the key's section, made with any key above it when missing.
    std::size_t Section(const QString& path);
    std::optional<std::size_t> FindSection(const QString& path) const;

    std::vector<TSection> FSections;
    // The keys below each key, spelled as first written.
    TNameIndex FChildren;
    // The section of each key, or NoSection.
    std::vector<std::uint32_t> FKeySections{NoSection};
    // The values of each section; entry e is FSections[s].Values[FValuePlaces[e]].
    TNameIndex FValueIndex;
    std::vector<std::uint32_t> FValuePlaces;
    // The path FindKey found last, spelled as asked, and its key.
    mutable QString FLastPath;
    mutable std::optional<std::size_t> FLastKey;
};
