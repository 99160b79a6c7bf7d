// SPDX-License-Identifier: MIT
#include "registry/DynData.h"

#include "core/LittleEndian.h"
#include "stats/PerfStats.h"

#include <array>
#include <cstdint>

namespace {
bool Same(const QString& a, const char* b) {
    return a.compare(QLatin1StringView(b), Qt::CaseInsensitive) == 0;
}

struct TKeyName {
    const char* Path;
    TDynDataKey Key;
};
const std::array<TKeyName, 3> Keys = {{
    {"PerfStats\\StartStat", TDynDataKey::StartStat},
    {"PerfStats\\StatData", TDynDataKey::StatData},
    {"PerfStats\\StopStat", TDynDataKey::StopStat},
}};

// One row per figure: its value name, and how the system's figure is read
// under a key. A new figure is one more row here, and one label that shows it.
struct TValueSource {
    const char* Name;
    std::optional<std::int32_t> (*Read)(TPerfStats& stats, TDynDataKey key);
};
const std::array<TValueSource, 2> Values = {{
    {"KERNEL\\RIREzura",
     [](TPerfStats& stats, TDynDataKey key) {
         return stats.ProcessorUsage(key == TDynDataKey::StartStat);
     }},
    {"VMM\\cpgFree", [](TPerfStats& stats, TDynDataKey) { return stats.FreePages(); }},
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
    return PackLittleEndian32(static_cast<std::uint32_t>(*figure));
}
