// SPDX-License-Identifier: MIT
#include "registry/Hive.h"

#include <QStringTokenizer>

namespace {
// The form two names share when they compare equal without regard to case:
// each code point folded on its own, as QString::compare folds with
// Qt::CaseInsensitive (Qt 6.4). A surrogate without its partner stays as it is.
// Written into result, whose memory a walk down a path reuses.
void FoldInto(QString& result, QStringView name) {
    result.resize(0);
    result.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            result +=
                QChar::fromUcs4(QChar::toCaseFolded(QChar::surrogateToUcs4(c, name.at(i + 1))));
            ++i;
        } else {
            result += c.toCaseFolded();
        }
    }
}

QString Folded(QStringView name) {
    QString result;
    FoldInto(result, name);
    return result;
}

auto Segments(const QString& path) {
    return QStringTokenizer(path, QLatin1Char('\\'));
}
} // namespace

std::optional<std::size_t> THive::FindKey(const QString& path) const {
    // A file names one key over and over, value after value.
    if (FLastKey && path == FLastPath) {
        return FLastKey;
    }
    TNameIn probe{0, {}};
    for (const QStringView segment : Segments(path)) {
        FoldInto(probe.Name, segment);
        const auto child = FChildren.constFind(probe);
        if (child == FChildren.cend()) {
            return std::nullopt;
        }
        probe.Owner = *child;
    }
    // Keys are never taken away, so a key found stays found.
    FLastPath = path;
    FLastKey = probe.Owner;
    return probe.Owner;
}

bool THive::KeyExists(const QString& path) const {
    return FindKey(path).has_value();
}

std::optional<std::size_t> THive::FindSection(const QString& path) const {
    const std::optional<std::size_t> key = FindKey(path);
    return key ? FKeys[*key].Section : std::nullopt;
}

std::size_t THive::Section(const QString& path) {
    // Walk down the path one segment at a time, making the keys that are
    // missing; every key already there keeps the spelling it was first given,
    // so that one key never shows up in two spellings in the file.
    if (const std::optional<std::size_t> section = FindSection(path)) {
        return *section;
    }
    std::size_t key = 0;
    TNameIn probe{0, {}};
    QString spelled;
    for (const QStringView segment : Segments(path)) {
        probe.Owner = key;
        FoldInto(probe.Name, segment);
        const auto child = FChildren.constFind(probe);
        std::size_t next = 0;
        if (child != FChildren.cend()) {
            next = *child;
        } else {
            next = FKeys.size();
            FChildren.insert(probe, next);
            FKeys.push_back(TKey{segment.toString(), std::nullopt});
        }
        if (key != 0) {
            spelled += QLatin1Char('\\');
        }
        spelled += FKeys[next].Name;
        key = next;
    }
    FLastPath = path;
    FLastKey = key;
    if (!FKeys[key].Section) {
        FKeys[key].Section = FSections.size();
        FSections.push_back(TSection{spelled, {}});
    }
    return *FKeys[key].Section;
}

bool THive::CreateKey(const QString& path) {
    if (FindSection(path)) {
        return false;
    }
    Section(path);
    return true;
}

const TRegValue* THive::FindValue(const QString& path, const QString& name) const {
    const std::optional<std::size_t> section = FindSection(path);
    if (!section) {
        return nullptr;
    }
    const auto found = FValueIndex.constFind(TNameIn{*section, Folded(name)});
    if (found == FValueIndex.cend()) {
        return nullptr;
    }
    return &FSections[*section].Values[*found].Value;
}

bool THive::SetValue(const QString& path, const QString& name, const TRegValue& value) {
    const bool added = !FindSection(path);
    const std::size_t section = Section(path);
    std::vector<TNamedValue>& values = FSections[section].Values;
    TNameIn folded{section, Folded(name)};
    const auto found = FValueIndex.constFind(folded);
    if (found != FValueIndex.cend()) {
        TRegValue& existing = values[*found].Value;
        if (existing == value) {
            return added;
        }
        existing = value;
        return true;
    }
    FValueIndex.insert(std::move(folded), values.size());
    values.push_back(TNamedValue{name, value});
    return true;
}
