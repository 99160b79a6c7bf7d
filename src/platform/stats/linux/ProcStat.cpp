// SPDX-License-Identifier: MIT
#include "stats/linux/ProcStat.h"

#include "stats/linux/ProcLines.h"

std::optional<TCpuTimes> ParseCpuTimes(QByteArrayView text) {
    std::optional<TCpuTimes> result;
    ForEachLine(text, [&](QByteArrayView line) {
        if (NextToken(line) != QByteArrayView("cpu")) {
            return false;
        }
        // Old kernels list four fields, new ones ten; a field that is there
        // but no number makes the line no reading at all, as a missing line
        // is: read up to it, "cpu  100 abc 200" would show a firm 100 %.
        constexpr int FewestFields = 4;
        TCpuTimes times;
        int fields = 0;
        for (std::uint64_t& ticks : times.Ticks) {
            const QByteArrayView token = NextToken(line);
            if (token.isEmpty()) {
                break;
            }
            const std::optional<std::uint64_t> number = DecimalNumber(token);
            if (!number) {
                return true;
            }
            ticks = *number;
            ++fields;
        }
        if (fields >= FewestFields) {
            result = times;
        }
        return true;
    });
    return result;
}
