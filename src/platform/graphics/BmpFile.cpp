// SPDX-License-Identifier: MIT
#include "graphics/BmpFile.h"

#include <QtEndian>
#include <algorithm>
#include <array>
#include <functional>

namespace {
constexpr quint32 BmpRgb = 0;
constexpr quint32 BmpRle8 = 1;
constexpr quint32 BmpRle4 = 2;
constexpr quint32 BmpBitFields = 3;
constexpr quint32 BmpAlphaBitFields = 6;

constexpr qint64 FileHeaderSize = 14;
constexpr qint64 CoreHeaderSize = 12;
constexpr qint64 LargestInfoHeader = 124;
constexpr int MostColours = 256;

using TPutIndex = std::function<void(qint64 x, qint64 row, quint8 index)>;

// The file's bytes, read only where a check has made sure they are.
class TBytes {
public:
    explicit TBytes(QByteArrayView bytes) : FBytes(bytes) {}
    qint64 Size() const { return FBytes.size(); }
    bool Has(qint64 at, qint64 count) const { return at >= 0 && count <= Size() - at; }
    quint8 U8(qint64 at) const { return static_cast<quint8>(FBytes[at]); }
    quint16 U16(qint64 at) const { return qFromLittleEndian<quint16>(Data(at)); }
    quint32 U32(qint64 at) const { return qFromLittleEndian<quint32>(Data(at)); }
    qint32 I32(qint64 at) const { return qFromLittleEndian<qint32>(Data(at)); }

private:
    const uchar* Data(qint64 at) const {
        return reinterpret_cast<const uchar*>(FBytes.data()) + at;
    }
    QByteArrayView FBytes;
};

// A mask of a bit field: one run of set bits within the pixel's bits.
bool IsFieldMask(quint32 mask, int bitCount) {
    if (mask == 0 || (bitCount < 32 && mask >> bitCount != 0)) {
        return false;
    }
    // Adding the lowest bit of one run carries out of its top, leaving a
    // single bit above it (or none, for a run up to bit 31).
    const quint32 above = mask + (mask & (~mask + 1));
    return (above & mask) == 0 && (above & (above - 1)) == 0;
}

// Red, green and blue fields and an optional alpha field, none overlapping
// another: masks that share bits, or scatter them, describe no colour.
bool AreFieldMasks(const std::array<quint32, 4>& masks, int bitCount) {
    quint32 taken = 0;
    for (std::size_t i = 0; i < masks.size(); ++i) {
        if (i == 3 && masks[i] == 0) {
            break;
        }
        if (!IsFieldMask(masks[i], bitCount) || (taken & masks[i]) != 0) {
            return false;
        }
        taken |= masks[i];
    }
    return true;
}

// Walks run-length data from start as they are decoded: to the mark that
// ends the picture, or past the end of its last row. Gives the end of the
// data, or nothing when the file ends first. With put, calls it for each
// pixel that lands in the picture, with its column, its row counted from
// the bottom, as the data count rows, and its colour index. A run may reach
// past its row and a jump past the picture; what falls outside is left out.
std::optional<qint64> WalkRunLength(const TBytes& file, qint64 start, qint64 width, qint64 height,
                                    bool fourBits, const TPutIndex& put) {
    qint64 at = start;
    qint64 x = 0;
    qint64 row = 0;
    // The pixels of a run that fall inside the row, each its index.
    const auto run = [&](qint64 count, const auto& indexOf) {
        if (put) {
            for (qint64 i = 0; i < std::min(count, width - x); ++i) {
                put(x + i, row, indexOf(i));
            }
        }
        x += count;
    };
    while (row < height) {
        if (!file.Has(at, 2)) {
            return std::nullopt;
        }
        const quint8 count = file.U8(at);
        const quint8 code = file.U8(at + 1);
        at += 2;
        if (count > 0) {
            // count pixels of one index, or at 4 bits of two in turn
            run(count, [&](qint64 i) -> quint8 {
                return fourBits ? (i % 2 == 0 ? code >> 4 : code & 15) : code;
            });
            continue;
        }
        switch (code) {
        case 0: // end of the row
            x = 0;
            ++row;
            break;
        case 1: // end of the picture
            return at;
        case 2: // a jump right and up
            if (!file.Has(at, 2)) {
                return std::nullopt;
            }
            x += file.U8(at);
            row += file.U8(at + 1);
            at += 2;
            break;
        default: { // code pixels as they are, padded to a whole 16-bit word
            qint64 bytes = fourBits ? (code + 1) / 2 : code;
            bytes += bytes % 2;
            if (!file.Has(at, bytes)) {
                return std::nullopt;
            }
            const qint64 from = at;
            run(code, [&](qint64 i) -> quint8 {
                if (!fourBits) {
                    return file.U8(from + i);
                }
                const quint8 pair = file.U8(from + i / 2);
                return i % 2 == 0 ? pair >> 4 : pair & 15;
            });
            at += bytes;
            break;
        }
        }
    }
    return at;
}
} // namespace

qint64 MaxBmpFileSize(qint64 maxPixels) {
    return FileHeaderSize + LargestInfoHeader + 4 * 4 + 4 * MostColours + 4 * maxPixels;
}

std::optional<TBmpLayout> ReadBmpLayout(QByteArrayView bytes, qint64 maxPixels) {
    const TBytes file(bytes);
    if (!file.Has(0, FileHeaderSize + 4) || bytes.first(2) != "BM") {
        return std::nullopt;
    }
    const qint64 offset = file.U32(10);
    const qint64 infoSize = file.U32(FileHeaderSize);
    const qint64 info = FileHeaderSize;
    TBmpLayout layout;
    bool topDown = false;
    std::array<quint32, 4> masks{};
    qint64 masksAfterHeader = 0;
    qint64 colourSize = 4;
    qint64 coloursUsed = 0;
    int planes = 0;
    switch (infoSize) {
    case CoreHeaderSize:
        if (!file.Has(info, CoreHeaderSize)) {
            return std::nullopt;
        }
        layout.Width = file.U16(info + 4);
        layout.Height = file.U16(info + 6);
        planes = file.U16(info + 8);
        layout.BitCount = file.U16(info + 10);
        colourSize = 3;
        break;
    case 40:
    case 52:
    case 56:
    case 64:
    case 108:
    case LargestInfoHeader: {
        if (!file.Has(info, infoSize)) {
            return std::nullopt;
        }
        layout.Width = file.I32(info + 4);
        const qint64 height = file.I32(info + 8);
        topDown = height < 0;
        layout.Height = qAbs(height);
        planes = file.U16(info + 12);
        layout.BitCount = file.U16(info + 14);
        layout.Compression = file.U32(info + 16);
        coloursUsed = file.U32(info + 32);
        // The masks of bit fields follow a header of 40 bytes (and OS/2's
        // 64) and stand in the later ones; 52 bytes have no room for alpha.
        const bool fields =
            layout.Compression == BmpBitFields || layout.Compression == BmpAlphaBitFields;
        const int maskCount = layout.Compression == BmpAlphaBitFields ? 4 : 3;
        qint64 masksAt = info + 40;
        if (infoSize == 40 || infoSize == 64) {
            masksAt = info + infoSize;
            masksAfterHeader = fields ? 4 * maskCount : 0;
            if (!file.Has(masksAt, masksAfterHeader)) {
                return std::nullopt;
            }
        }
        const int masksHeld = infoSize == 40 || infoSize == 64 ? (fields ? maskCount : 0)
                              : infoSize == 52                 ? 3
                                                               : 4;
        for (int i = 0; i < masksHeld; ++i) {
            masks[static_cast<std::size_t>(i)] = file.U32(masksAt + 4 * i);
        }
        break;
    }
    default:
        return std::nullopt;
    }
    // Both sides are below 2^32 here, so their product fits.
    if (layout.Width <= 0 || layout.Height <= 0 || layout.Width * layout.Height > maxPixels ||
        planes != 1) {
        return std::nullopt;
    }
    const int bits = layout.BitCount;
    switch (layout.Compression) {
    case BmpRgb:
        if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
            return std::nullopt;
        }
        break;
    case BmpRle8:
    case BmpRle4:
        // Run-length data are stored bottom-up, and only so.
        if (bits != (layout.Compression == BmpRle8 ? 8 : 4) || topDown) {
            return std::nullopt;
        }
        break;
    case BmpBitFields:
    case BmpAlphaBitFields:
        if ((bits != 16 && bits != 32) || !AreFieldMasks(masks, bits)) {
            return std::nullopt;
        }
        break;
    default:
        return std::nullopt;
    }
    if (bits <= 8) {
        const qint64 colours = coloursUsed > 0 ? coloursUsed : qint64{1} << bits;
        if (colours > MostColours) {
            return std::nullopt;
        }
        layout.Colours = static_cast<int>(colours);
    }
    layout.ColoursStart = info + infoSize + masksAfterHeader;
    layout.ColourSize = static_cast<int>(colourSize);
    const qint64 tablesEnd = layout.ColoursStart + colourSize * qint64{layout.Colours};
    if (!file.Has(0, tablesEnd)) {
        return std::nullopt;
    }
    // The pixel data start at the offset the file header gives, unless that
    // lies within the tables, where Qt's reader reads on after them.
    layout.DataStart = std::max(offset, tablesEnd);
    if (IsRunLength(layout)) {
        const std::optional<qint64> end = WalkRunLength(
            file, layout.DataStart, layout.Width, layout.Height, layout.Compression == BmpRle4, {});
        if (!end) {
            return std::nullopt;
        }
        layout.DataEnd = *end;
        return layout;
    }
    const qint64 rowBytes = (layout.Width * bits + 31) / 32 * 4;
    if (!file.Has(layout.DataStart, rowBytes * layout.Height)) {
        return std::nullopt;
    }
    layout.DataEnd = layout.DataStart + rowBytes * layout.Height;
    return layout;
}

void TrimColourTable(QByteArray& file, const TBmpLayout& layout) {
    if (layout.BitCount > 8 || layout.Colours <= (1 << layout.BitCount)) {
        return;
    }
    // Only a header with a count of colours used can declare more colours
    // than the pixels index; the count stands at the same place in each.
    qToLittleEndian<quint32>(quint32{1} << layout.BitCount, file.data() + FileHeaderSize + 32);
    qToLittleEndian<quint32>(static_cast<quint32>(layout.DataStart), file.data() + 10);
}

bool IsRunLength(const TBmpLayout& layout) {
    return layout.Compression == BmpRle8 || layout.Compression == BmpRle4;
}

QImage ReadRunLengthPicture(QByteArrayView bytes, const TBmpLayout& layout) {
    const TBytes file(bytes);
    // Indexes beyond the colour table are black, as Qt 6.4 converts them.
    std::array<QRgb, MostColours> colours;
    colours.fill(qRgb(0, 0, 0));
    for (int i = 0; i < layout.Colours; ++i) {
        const qint64 at = layout.ColoursStart + qint64{layout.ColourSize} * i;
        colours[static_cast<std::size_t>(i)] = qRgb(file.U8(at + 2), file.U8(at + 1), file.U8(at));
    }
    QImage picture(static_cast<int>(layout.Width), static_cast<int>(layout.Height),
                   QImage::Format_RGB32);
    if (picture.isNull()) {
        return picture;
    }
    // Pixels that no run reaches, skipped by a jump or by the end of a row
    // or of the picture, take the first colour.
    picture.fill(colours[0]);
    const qint64 bottom = layout.Height - 1;
    WalkRunLength(file, layout.DataStart, layout.Width, layout.Height,
                  layout.Compression == BmpRle4, [&](qint64 x, qint64 row, quint8 index) {
                      reinterpret_cast<QRgb*>(picture.scanLine(static_cast<int>(bottom - row)))[x] =
                          colours[index];
                  });
    return picture;
}
