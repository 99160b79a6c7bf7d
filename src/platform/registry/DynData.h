// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The HKEY_DYN_DATA root: three keys of performance statistics, each with
// the same values, one per figure, each 4 bytes of REG_BINARY data,
// little-endian.

enum class TDynDataKey {
    StartStat, // the reading that starts the collection: usage since boot
    StatData,  // the current figures
    StopStat,  // the reading that ends the collection
};

// "PerfStats\StartStat", "PerfStats\StatData" or "PerfStats\StopStat", in any
// letter case, as a path below the root; nothing for any other path.
std::optional<TDynDataKey> DynDataKey(const QString& path);

// True for the names that have a value under every key, in any letter case:
// the rows of the value table in DynData.cpp ("KERNEL\RIREzura", the
// processor usage, and "VMM\cpgFree", the free pages, among them).
bool IsDynDataValue(const QString& name);

inline constexpr int DynDataValueSize = 4;

// The value's data, computed now: each reading of the processor usage moves
// the process's baseline. Nothing when the system's figure cannot be read.
std::optional<QByteArray> ReadDynData(TDynDataKey key, const QString& name);
