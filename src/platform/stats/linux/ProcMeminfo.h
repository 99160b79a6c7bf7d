// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArrayView>
#include <cstdint>
#include <optional>

// A figure of /proc/meminfo in kB, found by its key ("MemFree:", with the
// colon) wherever it stands. Nothing when the line is missing or holds no
// number.
std::optional<std::uint64_t> ParseMeminfoKb(QByteArrayView text, QByteArrayView key);
