// SPDX-License-Identifier: MIT
#include "registry/Hive.h"

namespace {
bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// True when path names the key below, or the key itself.
bool IsAtOrBelow(const QString& path, const QString& key) {
    if (path.size() == key.size()) {
        return SameName(path, key);
    }
    return path.size() > key.size() && path.at(key.size()) == QLatin1Char('\\') &&
           SameName(path.first(key.size()), key);
}
} // namespace

bool THive::KeyExists(const QString& path) const {
    for (const TSection& section : FSections) {
        if (IsAtOrBelow(section.Path, path)) {
            return true;
        }
    }
    return false;
}

THive::TSection* THive::FindSection(const QString& path) {
    for (TSection& section : FSections) {
        if (SameName(section.Path, path)) {
            return &section;
        }
    }
    return nullptr;
}

const THive::TSection* THive::FindSection(const QString& path) const {
    return const_cast<THive*>(this)->FindSection(path);
}

QString THive::CaseOfExistingKeys(const QString& path) const {
    // Walk down the path one segment at a time; every prefix that some section
    // already spells is taken in that spelling, so that one key never shows up
    // in two spellings in the file.
    QString result = path;
    qsizetype end = 0;
    while (end < path.size()) {
        qsizetype next = path.indexOf(QLatin1Char('\\'), end + 1);
        if (next < 0) {
            next = path.size();
        }
        const QString prefix = path.first(next);
        bool found = false;
        for (const TSection& section : FSections) {
            if (IsAtOrBelow(section.Path, prefix)) {
                result.replace(0, next, section.Path.first(next));
                found = true;
                break;
            }
        }
        if (!found) {
            break;
        }
        end = next;
    }
    return result;
}

THive::TSection& THive::Section(const QString& path) {
    if (TSection* section = FindSection(path)) {
        return *section;
    }
    FSections.push_back(TSection{CaseOfExistingKeys(path), {}});
    return FSections.back();
}

bool THive::CreateKey(const QString& path) {
    if (FindSection(path)) {
        return false;
    }
    Section(path);
    return true;
}

const TRegValue* THive::FindValue(const QString& path, const QString& name) const {
    const TSection* section = FindSection(path);
    if (!section) {
        return nullptr;
    }
    for (const TNamedValue& value : section->Values) {
        if (SameName(value.Name, name)) {
            return &value.Value;
        }
    }
    return nullptr;
}

bool THive::SetValue(const QString& path, const QString& name, const TRegValue& value) {
    const bool added = !FindSection(path);
    TSection& section = Section(path);
    for (TNamedValue& existing : section.Values) {
        if (SameName(existing.Name, name)) {
            if (existing.Value == value) {
                return added;
            }
            existing.Value = value;
            return true;
        }
    }
    section.Values.push_back(TNamedValue{name, value});
    return true;
}
