// SPDX-License-Identifier: MIT
#include "stats/linux/ProcMeminfo.h"

#include "stats/linux/ProcLines.h"

std::optional<std::uint64_t> ParseMeminfoKb(QByteArrayView text, QByteArrayView key) {
    std::optional<std::uint64_t> result;
    ForEachLine(text, [&](QByteArrayView line) {
        if (NextToken(line) != key) {
            return false;
        }
        // The unit is always kB; the kernel has never written another.
        result = DecimalNumber(NextToken(line));
        return true;
    });
    return result;
}
