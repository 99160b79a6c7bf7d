// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <optional>

// The arithmetic of the performance statistics, apart from any reading, so
// that odd and hostile inputs can be tried without a system that produces
// them.

// The processor's time counters since boot, in the order the kernel lists
// them: user, nice, system, idle, iowait, irq, softirq, steal. Guest time is
// already inside user and nice and is not counted again.
struct TCpuTimes {
    enum Field { User, Nice, System, Idle, IoWait, Irq, SoftIrq, Steal, FieldCount };
    std::array<std::uint64_t, FieldCount> Ticks{};
};

// The processor usage in whole percent, 0 to 100, over the time between two
// readings: round(100 × (Δtotal − Δidle) / Δtotal), where idle time is idle
// plus iowait. A counter that went backwards (a wrap, or a virtualised file
// that restarted) counts as no change. When no time passed at all the figure
// cannot be computed and the previous one stands.
int CpuUsagePercent(const TCpuTimes& before, const TCpuTimes& after, int previousPercent);

// Free memory in kB as whole pages, at most INT32_MAX since the figure is
// handed out as a signed 32-bit number. A page size that is not positive
// gives nothing rather than a division by zero.
std::optional<std::int32_t> FreePagesFromKb(std::uint64_t kb, long pageSize);
