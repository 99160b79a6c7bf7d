// SPDX-License-Identifier: MIT
#include "registry/Hive.h"

#include <QStringTokenizer>

namespace {
auto Segments(const QString& path) {
    return QStringTokenizer(path, QLatin1Char('\\'));
}
} // namespace

std::optional<std::size_t> THive::FindKey(const QString& path) const {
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
    FLastPath = path;
    FLastKey = key;
    return key;
}

bool THive::KeyExists(const QString& path) const {
    return FindKey(path).has_value();
}

std::optional<std::size_t> THive::FindSection(const QString& path) const {
    const std::optional<std::size_t> key = FindKey(path);
    if (!key || FKeySections[*key] == NoSection) {
        return std::nullopt;
    }
    return FKeySections[*key];
}

std::size_t THive::Section(const QString& path) {
    // Walk down the path one segment at a time, making the keys that are
    // missing; every key already there keeps the spelling it was first given,
    // so that one key never shows up in two spellings in the file.
    if (const std::optional<std::size_t> section = FindSection(path)) {
        return *section;
    }
    std::size_t key = 0;
    QString spelled;
    spelled.reserve(path.size());
    // Below a key made on this walk there is nothing to look for.
    bool made = false;
    for (const QStringView segment : Segments(path)) {
        std::optional<std::size_t> child;
        if (!made) {
            child = FChildren.Find(key, segment);
        }
        std::size_t entry = 0;
        if (child) {
            entry = *child;
        } else {
            entry = FChildren.Insert(key, segment);
            FKeySections.push_back(NoSection);
            made = true;
        }
        if (key != 0) {
            spelled += QLatin1Char('\\');
        }
        spelled += FChildren.Name(entry);
        key = entry + 1;
    }
    FLastPath = path;
    FLastKey = key;
    if (FKeySections[key] == NoSection) {
        FKeySections[key] = static_cast<std::uint32_t>(FSections.size());
        FSections.push_back(TSection{spelled, {}});
    }
    return FKeySections[key];
}

bool THive::CreateKey(const QString& path) {
    const std::size_t before = FSections.size();
    Section(path);
    return FSections.size() != before;
}

void THive::Reserve(std::size_t keys, std::size_t pathCharacters, std::size_t values) {
    FChildren.Reserve(keys, pathCharacters, keys + 1);
    FKeySections.reserve(keys + 1);
    FValueIndex.Reserve(values, 0, 0);
    FValuePlaces.reserve(values);
}

const TRegValue* THive::FindValue(const QString& path, const QString& name) const {
    const std::optional<std::size_t> section = FindSection(path);
    if (!section) {
        return nullptr;
    }
    const std::optional<std::size_t> found = FValueIndex.Find(*section, name);
    if (!found) {
        return nullptr;
    }
    return &FSections[*section].Values[FValuePlaces[*found]].Value;
}

bool THive::SetValue(const QString& path, const QString& name, const TRegValue& value) {
    const std::size_t before = FSections.size();
    const std::size_t section = Section(path);
    const bool added = FSections.size() != before;
    std::vector<TNamedValue>& values = FSections[section].Values;
    if (const std::optional<std::size_t> found = FValueIndex.Find(section, name)) {
        TRegValue& existing = values[FValuePlaces[*found]].Value;
        if (existing == value) {
            return added;
        }
        existing = value;
        return true;
    }
    FValueIndex.Insert(section, name);
    FValuePlaces.push_back(static_cast<std::uint32_t>(values.size()));
    values.push_back(TNamedValue{name, value});
    return true;
}
