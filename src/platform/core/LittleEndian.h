#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>

// A 32-bit value as the registry keeps a dword and a statistic: four bytes,
// the least significant first.
QByteArray PackLittleEndian32(std::uint32_t value);

// The value of at most four bytes, the least significant first; the bytes the
// data does not have count as zero.
std::uint32_t UnpackLittleEndian32(QByteArrayView bytes);
