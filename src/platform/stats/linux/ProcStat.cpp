// SPDX-License-Identifier: MIT
#include "stats/linux/ProcStat.h"

#include "stats/linux/ProcLines.h"

std::optional<TCpuTimes> ParseCpuTimes(QByteArrayView text) {
    std::optional<TCpuTimes> result;
    ForEachLine(text, [&](QByteArrayView line) {
        if (NextToken(line) != QByteArrayView("cpu")) {
            return false;
        }
        TCpuTimes times;
        for (std::uint64_t& ticks : times.Ticks) {
            const std::optional<std::uint64_t> number = DecimalNumber(NextToken(line));
            if (!number) {
                break;
            }
            ticks = *number;
        }
        result = times;
        return true;
    });
    return result;
}
