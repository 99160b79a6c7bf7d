// SPDX-License-Identifier: MIT
#include "registry/Hive.h"

#include <QStringTokenizer>
#include <tuple>

namespace {
auto Segments(QStringView path) {
    return QStringTokenizer(path, QLatin1Char('\\'));
}
} // namespace

bool operator==(const THive& a, const THive& b) {
    if (a.SectionCount() != b.SectionCount()) {
        return false;
    }
    for (std::size_t s = 0; s < a.SectionCount(); ++s) {
        if (a.SectionPath(s) != b.SectionPath(s) || a.Values(s) != b.Values(s)) {
            return false;
        }
    }
    return true;
}

QString THive::SectionPath(std::size_t section) const {
    // Up from the key to the top, then the names in the order read down.
    std::vector<QStringView> names;
    for (std::size_t key = FSections[section].Key; key != 0; key = FChildren.Owner(key - 1)) {
        names.push_back(FChildren.Name(key - 1));
    }
    QString path;
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        if (!path.isEmpty()) {
            path += QLatin1Char('\\');
        }
        path += *name;
    }
    return path;
}

std::vector<THive::TNamedValue> THive::Values(std::size_t section) const {
    std::vector<TNamedValue> values;
    ForEachValue(section, [&values](QStringView name, std::uint32_t type, QByteArrayView data) {
        values.push_back(TNamedValue{name.toString(), TRegValue{type, data.toByteArray()}});
    });
    return values;
}

std::optional<std::size_t> THive::FindKey(QStringView path) const {
    // A file names one key over and over, value after value.
    if (FLastKey && path == FLastPath) {
        return FLastKey;
    }
    std::size_t key = 0;
    for (const QStringView segment : Segments(path)) {
        const std::optional<std::size_t> child = FChildren.Find(key, segment);
        if (!child) {
            return std::nullopt;
        }
        key = *child + 1;
    }
    // Keys are never taken away, so a key found stays found.
    FLastPath = path.toString();
    FLastKey = key;
    return key;
}

bool THive::KeyExists(const QString& path) const {
    return FindKey(path).has_value();
}

std::optional<std::size_t> THive::FindSection(QStringView path) const {
    const std::optional<std::size_t> key = FindKey(path);
    if (!key) {
        return std::nullopt;
    }
    const auto section = FKeySections.find(static_cast<std::uint32_t>(*key));
    if (section == FKeySections.end()) {
        return std::nullopt;
    }
    return section->second;
}

std::size_t THive::Section(QStringView path) {
    // Walk down the path one segment at a time, making the keys that are
    // missing; every key already there keeps the spelling it was first given,
    // so that one key never shows up in two spellings in the file.
    if (const std::optional<std::size_t> section = FindSection(path)) {
        return *section;
    }
    std::size_t key = 0;
    // Below a key made on this walk there is nothing to look for.
    bool made = false;
    for (const QStringView segment : Segments(path)) {
        std::size_t child = 0;
        if (made) {
            child = FChildren.Insert(key, segment);
        } else {
            bool added = false;
            std::tie(child, added) = FChildren.FindOrInsert(key, segment);
            made = added;
        }
        key = child + 1;
    }
    FLastPath = path.toString();
    FLastKey = key;
    const auto [section, added] = FKeySections.try_emplace(
        static_cast<std::uint32_t>(key), static_cast<std::uint32_t>(FSections.size()));
    if (added) {
        FSections.push_back(TSection{static_cast<std::uint32_t>(key)});
    }
    return section->second;
}

bool THive::CreateKey(const QString& path) {
    const std::size_t before = FSections.size();
    Section(path);
    return FSections.size() != before;
}

void THive::Reserve(std::size_t keys, std::size_t pathCharacters, std::size_t sections,
                    std::size_t values, std::size_t nameCharacters, std::size_t dataBytes) {
    // Room besides for the few keys and values the program adds to a hive it
    // has read: a table full to the last place would double at the first,
    // and stand twice in memory while it did.
    constexpr std::size_t Spare = 64;
    constexpr std::size_t SpareBytes = 4096;
    keys += Spare;
    sections += Spare;
    values += Spare;
    // Most keys are the only key below theirs, so no table is made for
    // them ahead; most values share their key with others.
    FChildren.Reserve(keys, pathCharacters + SpareBytes, keys + 1, 0);
    FSections.reserve(sections);
    FValueIndex.Reserve(values, nameCharacters + SpareBytes, sections, values);
    FValues.reserve(values);
    FData.reserve(static_cast<qsizetype>(dataBytes + SpareBytes));
}

std::optional<TRegValue> THive::FindValue(const QString& path, const QString& name) const {
    const std::optional<std::size_t> section = FindSection(path);
    if (!section) {
        return std::nullopt;
    }
    const std::optional<std::size_t> found = FValueIndex.Find(*section, name);
    if (!found) {
        return std::nullopt;
    }
    const TValue& value = FValues[*found];
    return TRegValue{value.Type, Data(value).toByteArray()};
}

bool THive::SetValue(const QString& path, const QString& name, const TRegValue& value) {
    return SetValue(path, name, value.Type, value.Data);
}

bool THive::SetValue(const QString& path, QStringView name, std::uint32_t type,
                     QByteArrayView data) {
    const std::size_t before = FSections.size();
    const std::size_t section = Section(path);
    const bool added = FSections.size() != before;
    const auto start = static_cast<std::uint32_t>(FData.size());
    const auto length = static_cast<std::uint32_t>(data.size());
    const auto [found, inserted] = FValueIndex.FindOrInsert(section, name);
    const auto entry = static_cast<std::uint32_t>(found);
    if (!inserted) {
        TValue& existing = FValues[entry];
        if (existing.Type == type && Data(existing) == data) {
            return added;
        }
        FData.append(data);
        existing.Type = type;
        existing.Start = start;
        existing.Length = length;
        return true;
    }
    FData.append(data);
    FValues.push_back(TValue{type, start, length, None});
    TSection& owner = FSections[section];
    if (owner.Last == None) {
        owner.First = entry;
    } else {
        FValues[owner.Last].Next = entry;
    }
    owner.Last = entry;
    return true;
}
