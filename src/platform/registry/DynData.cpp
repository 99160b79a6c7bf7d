// SPDX-License-Identifier: MIT
#include "registry/DynData.h"

#include "core/LittleEndian.h"
#include "stats/PerfStats.h"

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
} // namespace

std::optional<TDynDataKey> DynDataKey(const QString& path) {
    if (Same(path, QLatin1StringView("PerfStats\\StartStat"))) {
        return TDynDataKey::StartStat;
    }
    if (Same(path, QLatin1StringView("PerfStats\\StatData"))) {
        return TDynDataKey::StatData;
    }
    if (Same(path, QLatin1StringView("PerfStats\\StopStat"))) {
        return TDynDataKey::StopStat;
    }
    return std::nullopt;
}

bool IsDynDataValue(const QString& name) {
    return Same(name, QLatin1StringView("KERNEL\\RIREzura")) ||
           Same(name, QLatin1StringView("VMM\\cpgFree"));
}

std::optional<QByteArray> ReadDynData(TDynDataKey key, const QString& name) {
    TPerfStats& stats = TPerfStats::Process();
    std::optional<std::int32_t> figure;
    if (Same(name, QLatin1StringView("KERNEL\\RIREzura"))) {
        figure = stats.ProcessorUsage(key == TDynDataKey::StartStat);
    } else if (Same(name, QLatin1StringView("VMM\\cpgFree"))) {
        figure = stats.FreePages();
    }
    if (!figure) {
        return std::nullopt;
    }
    static_assert(DynDataValueSize == 4);
    return PackLittleEndian32(static_cast<std::uint32_t>(*figure));
}
