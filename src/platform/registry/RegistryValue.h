// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QtEndian>
#include <cstdint>

// The registry's data types, numbered as Windows numbers them, so that the
// hive file's hex(n): notation and a Windows import agree on what n means.
inline constexpr std::uint32_t REG_NONE = 0;
inline constexpr std::uint32_t REG_SZ = 1;
inline constexpr std::uint32_t REG_EXPAND_SZ = 2;
inline constexpr std::uint32_t REG_BINARY = 3;
inline constexpr std::uint32_t REG_DWORD = 4;
inline constexpr std::uint32_t REG_MULTI_SZ = 7;

// One stored value: its type and its raw data. Types the program never writes
// are kept as they came, so that rewriting the hive loses nothing.
struct TRegValue {
    std::uint32_t Type = REG_NONE;
    QByteArray Data;

    friend bool operator==(const TRegValue&, const TRegValue&) = default;
};

// The data of a REG_DWORD, and of a statistic under HKEY_DYN_DATA: four bytes,
// the least significant first, as Windows keeps them on every processor.
inline QByteArray DwordData(std::uint32_t value) {
    QByteArray data(sizeof value, Qt::Uninitialized);
    qToLittleEndian(value, data.data());
    return data;
}
