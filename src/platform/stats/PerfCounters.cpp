// SPDX-License-Identifier: MIT
#include "stats/PerfCounters.h"

#include <algorithm>
#include <limits>

namespace {
constexpr std::uint64_t Max64 = std::numeric_limits<std::uint64_t>::max();
constexpr std::int32_t MaxInt32 = std::numeric_limits<std::int32_t>::max();
// Eight deltas of at most this size sum to a total for which 200 × busy +
// total still fits in 64 bits.
constexpr std::uint64_t MaxDelta = Max64 / 8 / 201;
} // namespace

int CpuUsagePercent(const TCpuTimes& before, const TCpuTimes& after, int previousPercent) {
    std::array<std::uint64_t, TCpuTimes::FieldCount> deltas{};
    std::uint64_t largest = 0;
    for (int field = 0; field < TCpuTimes::FieldCount; ++field) {
        const std::uint64_t was = before.Ticks[field];
        const std::uint64_t now = after.Ticks[field];
        deltas[field] = now > was ? now - was : 0;
        largest = std::max(largest, deltas[field]);
    }
    // Counters are 64-bit and nothing stops a file from holding huge ones;
    // scaling every delta down alike keeps the ratio far beyond the precision
    // of a whole percent and the sums below free of overflow.
    int shift = 0;
    while ((largest >> shift) > MaxDelta) {
        ++shift;
    }
    std::uint64_t total = 0;
    std::uint64_t idle = 0;
    for (int field = 0; field < TCpuTimes::FieldCount; ++field) {
        const std::uint64_t delta = deltas[field] >> shift;
        total += delta;
        if (field == TCpuTimes::Idle || field == TCpuTimes::IoWait) {
            idle += delta;
        }
    }
    if (total == 0) {
        return std::clamp(previousPercent, 0, 100);
    }
    const std::uint64_t busy = total - idle;
    const std::uint64_t percent = (busy * 200 + total) / (total * 2); // rounds half up
    return static_cast<int>(std::min<std::uint64_t>(percent, 100));
}

std::optional<std::int32_t> FreePagesFromKb(std::uint64_t kb, long pageSize) {
    if (pageSize <= 0) {
        return std::nullopt;
    }
    const auto size = static_cast<std::uint64_t>(pageSize);
    // kb × 1024 ÷ size, split so that no product can overflow.
    const std::uint64_t whole = kb / size;
    if (whole > static_cast<std::uint64_t>(MaxInt32)) {
        return MaxInt32;
    }
    const std::uint64_t pages = whole * 1024 + (kb % size) * 1024 / size;
    return static_cast<std::int32_t>(std::min<std::uint64_t>(pages, MaxInt32));
}
