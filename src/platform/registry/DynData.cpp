// SPDX-License-Identifier: MIT
#include "registry/DynData.h"

#include "registry/RegistryValue.h"
#include "stats/PerfStats.h"

#include <array>
#include <cstdint>

namespace {
// Equal without regard to case, as QString::compare(CaseInsensitive) has it
// (Qt 6.4 folds each UTF-16 unit on its own, so only texts of one length can
// match), but without its general path: these names are asked for at every
// refresh, mostly against a name of another length.
bool Same(const QString& a, QLatin1StringView b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t c = a.at(i).unicode();
        const auto d = static_cast<char16_t>(static_cast<unsigned char>(b.at(i).toLatin1()));
        if (c != d && QChar::toCaseFolded(c) != QChar::toCaseFolded(d)) {
            return false;
        }
    }
    return true;
}

struct TKeyName {
    QLatin1StringView Path;
    TDynDataKey Key;
};
const std::array<TKeyName, 3> Keys = {{
    {QLatin1StringView("PerfStats\\StartStat"), TDynDataKey::StartStat},
    {QLatin1StringView("PerfStats\\StatData"), TDynDataKey::StatData},
    {QLatin1StringView("PerfStats\\StopStat"), TDynDataKey::StopStat},
}};

// One row per figure: its value name, and how the system's figure is read
// under a key. A new figure is one more row here, and one label that shows it.
struct TValueSource {
    QLatin1StringView Name;
    std::optional<std::int32_t> (*Read)(TPerfStats& stats, TDynDataKey key);
};
const std::array<TValueSource, 2> Values = {{
    {QLatin1StringView("KERNEL\\RIREzura"),
     [](TPerfStats& stats, TDynDataKey key) {
         return stats.ProcessorUsage(key == TDynDataKey::StartStat);
     }},
    {QLatin1StringView("VMM\\cpgFree"),
     [](TPerfStats& stats, TDynDataKey) { return stats.FreePages(); }},
}};

const TValueSource* FindValueSource(const QString& name) {
    for (const TValueSource& value : Values) {
        if (Same(name, value.Name)) {
            return &value;
        }
    }
    return nullptr;
}
} // namespace

std::optional<TDynDataKey> DynDataKey(const QString& path) {
    for (const TKeyName& key : Keys) {
        if (Same(path, key.Path)) {
            return key.Key;
        }
    }
    return std::nullopt;
}

bool IsDynDataValue(const QString& name) {
    return FindValueSource(name) != nullptr;
}

std::optional<QByteArray> ReadDynData(TDynDataKey key, const QString& name) {
    const TValueSource* value = FindValueSource(name);
    const std::optional<std::int32_t> figure =
        value ? value->Read(TPerfStats::Process(), key) : std::nullopt;
    if (!figure) {
        return std::nullopt;
    }
    static_assert(DynDataValueSize == 4);
    return DwordData(static_cast<std::uint32_t>(*figure));
}
