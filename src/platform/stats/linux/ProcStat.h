// SPDX-License-Identifier: MIT
#pragma once

#include "stats/PerfCounters.h"

#include <QByteArrayView>
#include <optional>

// The aggregate "cpu" line of /proc/stat (not the per-processor "cpuN" lines),
// found by its key wherever it stands. Fields it lacks count as 0 (older
// kernels list four), fields beyond the eighth are ignored, and a field that
// is not a number ends the list. Nothing when there is no such line.
std::optional<TCpuTimes> ParseCpuTimes(QByteArrayView text);
