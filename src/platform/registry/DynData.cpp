#include "registry/DynData.h"

#include "core/LittleEndian.h"
#include "stats/PerfStats.h"

namespace {
bool Same(const QString& a, const char* b) {
    return a.compare(QLatin1StringView(b), Qt::CaseInsensitive) == 0;
}
} // namespace

std::optional<TDynDataKey> DynDataKey(const QString& path) {
    if (Same(path, "PerfStats\\StartStat")) {
        return TDynDataKey::StartStat;
    }
    if (Same(path, "PerfStats\\StatData")) {
        return TDynDataKey::StatData;
    }
    if (Same(path, "PerfStats\\StopStat")) {
        return TDynDataKey::StopStat;
    }
    return std::nullopt;
}

bool IsDynDataValue(const QString& name) {
    return Same(name, "KERNEL\\RIREzura") || Same(name, "VMM\\cpgFree");
}

std::optional<QByteArray> ReadDynData(TDynDataKey key, const QString& name) {
    TPerfStats& stats = TPerfStats::Process();
    std::optional<std::int32_t> figure;
    if (Same(name, "KERNEL\\RIREzura")) {
        figure = stats.ProcessorUsage(key == TDynDataKey::StartStat);
    } else if (Same(name, "VMM\\cpgFree")) {
        figure = stats.FreePages();
    }
    if (!figure) {
        return std::nullopt;
    }
    static_assert(DynDataValueSize == 4);
    return PackLittleEndian32(static_cast<std::uint32_t>(*figure));
}
