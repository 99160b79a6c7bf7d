/*
 * Converts by shifting, so the host's own byte order does not matter: 0x12345678 packs as 78 56 34
 * 12.
 */
#include "core/LittleEndian.h"

QByteArray PackLittleEndian32(std::uint32_t value) {
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return bytes;
}

std::uint32_t UnpackLittleEndian32(QByteArrayView bytes) {
    std::uint32_t value = 0;
    // Starts at the highest byte present; bytes after the fourth are ignored.
    for (qsizetype i = qMin<qsizetype>(bytes.size(), 4) - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    }
    return value;
}
