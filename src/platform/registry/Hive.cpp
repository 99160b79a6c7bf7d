#include "registry/Hive.h"

#include <QStringTokenizer>

namespace {
// The form two names share when they compare equal without regard to case:
// each code point folded on its own, as QString::compare folds with
// Qt::CaseInsensitive (Qt 6.4). A surrogate without its partner stays as it is.
QString Folded(QStringView name) {
    QString result;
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
    return result;
}

auto Segments(const QString& path) {
    return QStringTokenizer(path, QLatin1Char('\\'));
}
} // namespace

std::optional<std::size_t> THive::FindKey(const QString& path) const {
    std::size_t key = 0;
    for (const QStringView segment : Segments(path)) {
        const auto child = FKeys[key].Children.constFind(Folded(segment));
        if (child == FKeys[key].Children.cend()) {
            return std::nullopt;
        }
        key = *child;
    }
    return key;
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
    std::size_t key = 0;
    QString spelled;
    for (const QStringView segment : Segments(path)) {
        const QString folded = Folded(segment);
        auto child = FKeys[key].Children.constFind(folded);
        std::size_t next = 0;
        if (child != FKeys[key].Children.cend()) {
            next = *child;
        } else {
            next = FKeys.size();
            FKeys[key].Children.insert(folded, next);
            FKeys.push_back(TKey{segment.toString(), {}, std::nullopt});
        }
        if (key != 0) {
            spelled += QLatin1Char('\\');
        }
        spelled += FKeys[next].Name;
        key = next;
    }
    if (!FKeys[key].Section) {
        FKeys[key].Section = FSections.size();
        FSections.push_back(TSection{spelled, {}});
        FValueIndex.emplace_back();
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
    const QHash<QString, std::size_t>& index = FValueIndex[*section];
    const auto found = index.constFind(Folded(name));
    if (found == index.cend()) {
        return nullptr;
    }
    return &FSections[*section].Values[*found].Value;
}

bool THive::SetValue(const QString& path, const QString& name, const TRegValue& value) {
    const bool added = !FindSection(path);
    const std::size_t section = Section(path);
    std::vector<TNamedValue>& values = FSections[section].Values;
    const QString folded = Folded(name);
    const auto found = FValueIndex[section].constFind(folded);
    if (found != FValueIndex[section].cend()) {
        TRegValue& existing = values[*found].Value;
        if (existing == value) {
            return added;
        }
        existing = value;
        return true;
    }
    FValueIndex[section].insert(folded, values.size());
    values.push_back(TNamedValue{name, value});
    return true;
}
