// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArrayView>
#include <cstdint>
#include <optional>

// The "MemFree:" figure of /proc/meminfo in kB, found by its key wherever it
// stands. Nothing when the line is missing or holds no number.
std::optional<std::uint64_t> ParseMemFreeKb(QByteArrayView text);
