// SPDX-License-Identifier: MIT
#pragma once

#include "registry/RegistryValue.h"

#include <QHash>
#include <QString>
#include <optional>
#include <vector>

// The contents of a hive: its sections (keys, by full path such as
// "HKEY_CURRENT_USER\Software\qel") in the order they were written, each with
// its values in order. Paths and value names compare without regard to case,
// as the Windows registry does, but keep the case they were first written in.
// Lookups go through indexes by folded name, so that reading a file with tens
// of thousands of keys or values costs time in proportion to its size.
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

    const TRegValue* FindValue(const QString& path, const QString& name) const;

    // Sets a value, creating its key's section when needed; an existing value
    // keeps its name's case. Sections of the same key that a file lists twice
    // merge this way, and a value set twice keeps the last data. True when
    // the hive changed.
    bool SetValue(const QString& path, const QString& name, const TRegValue& value);

private:
    // A name within a key or a section, folded: the index of one and the
    // folded name of a key below it or a value in it. One table of each kind
    // serves the whole hive, so that a file of many small keys costs no more
    // than one of a few large ones.
    struct TNameIn {
        std::size_t Owner;
        QString Name;

        friend bool operator==(const TNameIn&, const TNameIn&) = default;
        friend std::size_t qHash(const TNameIn& key, std::size_t seed) {
            return qHash(key.Name, seed) ^ key.Owner;
        }
    };

    // One key of the tree that the sections' paths make: its name as first
    // spelled, and its section if it has one.
    struct TKey {
        QString Name;
        std::optional<std::size_t> Section;
    };

    // The key of a path in FKeys, or nothing when it does not exist.
    std::optional<std::size_t> FindKey(const QString& path) const;
    // The index of the key's section, made with any key above it when missing.
    std::size_t Section(const QString& path);
    std::optional<std::size_t> FindSection(const QString& path) const;

    std::vector<TSection> FSections;
    // The key tree; FKeys[0] is the nameless top above every path.
    std::vector<TKey> FKeys{TKey{}};
    // The keys below each key, by folded name.
    QHash<TNameIn, std::size_t> FChildren;
    // The values of each section, by folded name: the index in its Values.
    QHash<TNameIn, std::size_t> FValueIndex;
    // The path FindKey found last, spelled as asked, and its key.
    mutable QString FLastPath;
    mutable std::optional<std::size_t> FLastKey;
};
