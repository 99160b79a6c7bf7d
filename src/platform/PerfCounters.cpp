#include "PerfCounters.h"

#include <algorithm>
#include <limits>

namespace {
constexpr std::uint64_t Max64 = std::numeric_limits<std::uint64_t>::max();
constexpr std::int32_t MaxInt32 = std::numeric_limits<std::int32_t>::max();

// The counters are 64-bit but nothing guarantees that the sum of eight of
// them fits; adding saturated keeps the percentage sound even then.
std::uint64_t SaturatedAdd(std::uint64_t a, std::uint64_t b) {
    return a > Max64 - b ? Max64 : a + b;
}
} // namespace

int CpuUsagePercent(const TCpuTimes& before, const TCpuTimes& after, int previousPercent) {
    std::uint64_t total = 0;
    std::uint64_t idle = 0;
    for (int field = 0; field < TCpuTimes::FieldCount; ++field) {
        const std::uint64_t was = before.Ticks[field];
        const std::uint64_t now = after.Ticks[field];
        const std::uint64_t delta = now > was ? now - was : 0;
        total = SaturatedAdd(total, delta);
        if (field == TCpuTimes::Idle || field == TCpuTimes::IoWait) {
            idle = SaturatedAdd(idle, delta);
        }
    }
    if (total == 0) {
        return std::clamp(previousPercent, 0, 100);
    }
    std::uint64_t busy = total > idle ? total - idle : 0;
    // 200 × busy + total must fit in 64 bits; halving both keeps the ratio
    // well beyond the precision of a whole percent.
    while (total > Max64 / 201) {
        total >>= 1;
        busy >>= 1;
    }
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
