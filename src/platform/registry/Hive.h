// SPDX-License-Identifier: MIT
#pragma once

#include "registry/NameIndex.h"
#include "registry/RegistryValue.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

// The contents of a hive: its sections (keys, by full path such as
// "HKEY_CURRENT_USER\Software\qel") in the order they were written, each with
// its values in order. Paths and value names compare without regard to case,
// as the Windows registry does, but keep the case they were first written in.
// Lookups go through name indexes, so that reading a file with hundreds of
// thousands of keys or values costs time in proportion to its size. A
// settings file of 10 MB may hold a million values, so nothing here is an
// object of its own per key or value: names live in the indexes, data in one
// buffer, and a value is sixteen bytes besides its name and data.
class THive {
public:
    struct TNamedValue {
        QString Name;
        TRegValue Value;

        friend bool operator==(const TNamedValue&, const TNamedValue&) = default;
    };

    // The same sections, names, types and data, in the same order and spelling.
    friend bool operator==(const THive& a, const THive& b);

    std::size_t SectionCount() const { return FSections.size(); }
    bool IsEmpty() const { return FSections.empty(); }
    // A section's key path, each key spelled as first written.
    QString SectionPath(std::size_t section) const;
    // Calls visit(QStringView name, std::uint32_t type, QByteArrayView data)
    // for each value of the section, in order.
    template <class F> void ForEachValue(std::size_t section, F&& visit) const {
        for (std::uint32_t v = FSections[section].First; v != None; v = FValues[v].Next) {
            const TValue& value = FValues[v];
            visit(FValueIndex.Name(v), value.Type,
                  QByteArrayView(FData.constData() + value.Start, value.Length));
        }
    }
    // The values of a section, each made into an object of its own.
    std::vector<TNamedValue> Values(std::size_t section) const;

    // A key exists when its own section or the section of any key below it
    // does: a REGEDIT file need not list the keys above the ones with values.
    bool KeyExists(const QString& path) const;

    // Adds an empty section for the key unless it has one. The part of the
    // path that matches keys already present takes their case. True when
    // something was added.
    bool CreateKey(const QString& path);

    // Room for a file of so many keys (counting every key of every path),
    // whose paths hold so many characters, in so many sections, and so many
    // values, whose names and data hold so many characters and bytes at most.
    void Reserve(std::size_t keys, std::size_t pathCharacters, std::size_t sections,
                 std::size_t values, std::size_t nameCharacters, std::size_t dataBytes);

    std::optional<TRegValue> FindValue(const QString& path, const QString& name) const;

    // Sets a value, creating its key's section when needed; an existing value
    // keeps its name's case. Sections of the same key that a file lists twice
    // merge this way, and a value set twice keeps the last data. True when
    // the hive changed.
    bool SetValue(const QString& path, const QString& name, const TRegValue& value);
    bool SetValue(const QString& path, QStringView name, std::uint32_t type, QByteArrayView data);

private:
    static constexpr std::uint32_t None = UINT32_MAX;

    struct TSection {
        std::uint32_t Key;
        std::uint32_t First = None; // its first and last value, linked by Next
        std::uint32_t Last = None;
    };
    // Value v is entry v of FValueIndex, which keeps its name.
    struct TValue {
        std::uint32_t Type;
        std::uint32_t Start; // its data in FData
        std::uint32_t Length;
        std::uint32_t Next; // the section's next value
    };

    // The key of a path, or nothing when it does not exist. Key 0 is the
    // nameless top above every path; key k > 0 is entry k - 1 of FChildren.
    std::optional<std::size_t> FindKey(QStringView path) const;
    // The index of the key's section, made with any key above it when missing.
    std::size_t Section(QStringView path);
    std::optional<std::size_t> FindSection(QStringView path) const;
    QByteArrayView Data(const TValue& value) const {
        return QByteArrayView(FData.constData() + value.Start, value.Length);
    }

    std::vector<TSection> FSections;
    // The keys below each key, spelled as first written.
    TNameIndex FChildren;
    // The section of each key that has one: a file of keys 512 levels deep
    // has a section for one key in 512.
    std::unordered_map<std::uint32_t, std::uint32_t> FKeySections;
    // The values of each section, by name.
    TNameIndex FValueIndex;
    std::vector<TValue> FValues;
    // The data of every value, one after another; data that a change
    // replaces stays behind unused until the hive goes.
    QByteArray FData;
    // The path FindKey found last, spelled as asked, and its key: a memo that
    // changes no answer, so a const lookup keeps it.
    mutable QString FLastPath;
    mutable std::optional<std::size_t> FLastKey;
};
