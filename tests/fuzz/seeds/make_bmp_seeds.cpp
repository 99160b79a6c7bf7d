// SPDX-License-Identifier: MIT
// Writes the seed corpus of the BMP fuzz target: one small valid picture in
// every form the loader reads, made here rather than taken from elsewhere.
// Each header version (OS/2 12 bytes; Windows 40, 52, 56, 108 and 124 bytes),
// each depth (1, 4, 8, 16, 24, 32 bits), each encoding (plain, bit fields,
// bit fields with alpha, RLE8, RLE4) and both row orders where the format
// allows them; and two bare headers of the largest sizes. Usage: make_bmp_seeds <folder>

#include "SeedFolder.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
constexpr int Width = 13; // odd, so that rows need padding at every depth
constexpr int Height = 7;

// The numbers the header's compression field holds; main also prints them into the seed names, as
// the c3 in v40-16bit-c3-topdown.bmp.
constexpr std::uint32_t BI_RGB = 0;
constexpr std::uint32_t BI_RLE8 = 1;
constexpr std::uint32_t BI_RLE4 = 2;
constexpr std::uint32_t BI_BITFIELDS = 3;
constexpr std::uint32_t BI_ALPHABITFIELDS = 6;

// Low byte first, as BMP stores its numbers, whatever the byte order of the host. Bits above the
// lowest 16 are dropped.
void Put16(QByteArray& out, std::uint32_t v) {
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>((v >> 8) & 0xFF));
}
// 0x12345678 comes out as 78 56 34 12.
void Put32(QByteArray& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// The picture: a colour index per pixel, counted from the top row.
int Index(int x, int y, int colours) {
    // Each row starts three colours further on than the one above it, so a loader that mixes up
    // the row order shows a different picture. The largest sum is 12 + 18 = 30, so with 256
    // colours the remainder changes nothing.
    return (x + 3 * y) % colours;
}
std::uint32_t Rgb(int index) {
    return static_cast<std::uint32_t>((index * 67) % 256) << 16 |
           static_cast<std::uint32_t>((index * 151) % 256) << 8 |
           static_cast<std::uint32_t>((255 - index * 29) % 256);
}

// One variant to write. A 12-byte header has no compression field and an unsigned height, so
// InfoSize 12 goes only with BI_RGB and TopDown false.
struct TForm {
    int InfoSize;
    int BitCount;
    std::uint32_t Compression;
    bool TopDown;
};

// The pixel data in file order, padded or run-length encoded as the form asks. Bmp needs its
// length for the header, so nothing here depends on the header's bytes.
QByteArray Rows(const TForm& form) {
    const int colours = form.BitCount <= 8 ? 1 << form.BitCount : 256;
    QByteArray pixels;
    for (int row = 0; row < Height; ++row) {
        // y counts from the top of the picture while row counts in file order: bottom-up, the
        // first row stored is y = 6.
        const int y = form.TopDown ? row : Height - 1 - row;
        if (form.Compression == BI_RLE8 || form.Compression == BI_RLE4) {
            // One encoded run per pair of equal pixels, a literal run for the rest.
            for (int x = 0; x < Width; x += 2) {
                // Width is odd, so the last run of a row covers one pixel.
                const int count = std::min(2, Width - x);
                const int a = Index(x, y, colours);
                const int b = count > 1 ? Index(x + 1, y, colours) : a;
                // A run is a count and one byte. RLE8 repeats that byte's index over the run, so
                // both pixels take a; RLE4 alternates its two halves, so a and b both appear.
                pixels.append(static_cast<char>(count));
                pixels.append(form.Compression == BI_RLE8 ? static_cast<char>(a)
                                                          : static_cast<char>((a << 4) | b));
            }
            Put16(pixels, 0); // end of line
            continue;
        }
        QByteArray line;
        std::uint32_t bits = 0;
        int used = 0;
        for (int x = 0; x < Width; ++x) {
            const int index = Index(x, y, colours);
            const std::uint32_t rgb = Rgb(index);
            const std::uint32_t r = rgb >> 16, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
            switch (form.BitCount) {
            case 1:
            case 4:
            case 8:
                // The leftmost pixel ends up in the highest bits of the byte. The depths 1, 4 and
                // 8 divide 8, so used meets 8 exactly and no index straddles two bytes.
                bits = (bits << form.BitCount) | static_cast<std::uint32_t>(index);
                used += form.BitCount;
                if (used == 8) {
                    line.append(static_cast<char>(bits));
                    bits = 0;
                    used = 0;
                }
                break;
            case 16:
                // Plain 16-bit pixels are 5-5-5; with bit fields they are 5-6-5, which must match
                // the masks 0xF800, 0x07E0 and 0x001F in Bmp.
                Put16(line, form.Compression == BI_RGB ? (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3)
                                                       : (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
                break;
            case 24:
                line.append(static_cast<char>(b));
                line.append(static_cast<char>(g));
                line.append(static_cast<char>(r));
                break;
            case 32:
                Put32(line, 0xFF000000u | rgb);
                break;
            }
        }
        if (used > 0) {
            // Left-aligns a last, partly filled byte: at 1 bit, 13 pixels leave 5 bits, moved up
            // by 3.
            line.append(static_cast<char>(bits << (8 - used)));
        }
        // Rows end on a four-byte boundary: 13 pixels at 24 bits are 39 bytes, padded to 40.
        // Encoded rows skip this through the continue above.
        while (line.size() % 4 != 0) {
            line.append('\0');
        }
        pixels += line;
    }
    if (form.Compression == BI_RLE8 || form.Compression == BI_RLE4) {
        Put16(pixels, 0x0100); // end of picture: 00 01
    }
    return pixels;
}

// Builds the parts first and joins them last, since the file header holds sizes known only once
// palette, masks and pixels exist.
QByteArray Bmp(const TForm& form) {
    const bool core = form.InfoSize == 12;
    const bool fields = form.Compression == BI_BITFIELDS || form.Compression == BI_ALPHABITFIELDS;
    const std::uint32_t masks[4] = {
        form.BitCount == 16 ? 0xF800u : 0x00FF0000u,
        form.BitCount == 16 ? 0x07E0u : 0x0000FF00u,
        form.BitCount == 16 ? 0x001Fu : 0x000000FFu,
        form.BitCount == 32 && form.Compression == BI_ALPHABITFIELDS ? 0xFF000000u : 0u,
    };
    QByteArray palette;
    if (form.BitCount <= 8) {
        for (int i = 0; i < (1 << form.BitCount); ++i) {
            const std::uint32_t rgb = Rgb(i);
            palette.append(static_cast<char>(rgb & 0xFF));
            palette.append(static_cast<char>((rgb >> 8) & 0xFF));
            palette.append(static_cast<char>(rgb >> 16));
            // Palette entries are blue, green, red; every header but the 12-byte one adds a
            // fourth, zero byte.
            if (!core) {
                palette.append('\0');
            }
        }
    }
    const QByteArray pixels = Rows(form);

    QByteArray info;
    Put32(info, static_cast<std::uint32_t>(form.InfoSize));
    if (core) {
        Put16(info, Width);
        Put16(info, Height);
        Put16(info, 1);
        Put16(info, static_cast<std::uint32_t>(form.BitCount));
    } else {
        Put32(info, Width);
        // A negative height marks top-down rows: -7 is stored as 0xFFFFFFF9.
        Put32(info, static_cast<std::uint32_t>(form.TopDown ? -Height : Height));
        Put16(info, 1);
        Put16(info, static_cast<std::uint32_t>(form.BitCount));
        Put32(info, form.Compression);
        Put32(info, static_cast<std::uint32_t>(pixels.size()));
        Put32(info, 2835); // 72 dpi
        Put32(info, 2835);
        // Zero colours used means the full palette for the depth, which is what the loop above
        // wrote.
        Put32(info, 0);
        Put32(info, 0);
        // From 52 bytes on the masks are part of the header, the alpha mask from 56. They fill
        // their place even when unused, or later fields would shift.
        if (form.InfoSize >= 52) {
            for (int i = 0; i < (form.InfoSize >= 56 ? 4 : 3); ++i) {
                Put32(info, fields ? masks[i] : 0);
            }
        }
        if (form.InfoSize >= 108) {
            Put32(info, 0x73524742); // LCS_sRGB
            // 56 + 4 + 36 + 12 makes the 108 bytes; the four fields below bring it to 124.
            info.append(QByteArray(36 + 12, '\0'));
        }
        if (form.InfoSize >= 124) {
            Put32(info, 4); // LCS_GM_IMAGES
            Put32(info, 0);
            Put32(info, 0);
            Put32(info, 0);
        }
    }
    // A 40-byte header has no room for masks, so they follow it, ahead of the palette. They must
    // be in info before the offset is computed.
    if (form.InfoSize == 40 && fields) {
        for (int i = 0; i < (form.Compression == BI_ALPHABITFIELDS ? 4 : 3); ++i) {
            Put32(info, masks[i]);
        }
    }
    // With a 40-byte header at 8 bits: 14 + 40 + 256 * 4 = 1078.
    const std::uint32_t offset = 14 + static_cast<std::uint32_t>(info.size() + palette.size());
    QByteArray file("BM");
    Put32(file, offset + static_cast<std::uint32_t>(pixels.size()));
    Put32(file, 0);
    Put32(file, offset);
    return file + info + palette + pixels;
}
// Headers alone, whose sides near 2^31 overflow any size computed from them
// without care: not pictures, but the edge the loader must refuse cleanly.
QByteArray Oversized(std::int32_t width, std::int32_t height) {
    QByteArray file("BM");
    // 54 is the 14-byte file header plus the 40-byte info header; size and pixel offset are equal,
    // as no pixels follow.
    Put32(file, 54);
    Put32(file, 0);
    Put32(file, 54);
    Put32(file, 40);
    Put32(file, static_cast<std::uint32_t>(width));
    Put32(file, static_cast<std::uint32_t>(height));
    Put16(file, 1);
    Put16(file, 32);
    // The six remaining header fields, all zero, so the compression reads as BI_RGB.
    file.append(QByteArray(24, '\0'));
    return file;
}
} // namespace

int main(int argc, char** argv) {
    TSeedFolder folder(argc, argv, "make_bmp_seeds");
    // The name carries every member of the form, so two different forms never overwrite each
    // other's seed.
    auto write = [&](const TForm& form) {
        folder.Write(
            QStringLiteral("v%1-%2bit-c%3-%4.bmp")
                .arg(form.InfoSize)
                .arg(form.BitCount)
                .arg(form.Compression)
                .arg(form.TopDown ? QStringLiteral("topdown") : QStringLiteral("bottomup")),
            Bmp(form));
    };
    for (const int bits : {1, 4, 8, 24}) {
        write({12, bits, BI_RGB, false});
    }
    for (const int infoSize : {40, 52, 56, 108, 124}) {
        for (const bool topDown : {false, true}) {
            for (const int bits : {1, 4, 8, 16, 24, 32}) {
                write({infoSize, bits, BI_RGB, topDown});
            }
            write({infoSize, 16, BI_BITFIELDS, topDown});
            write({infoSize, 32, BI_BITFIELDS, topDown});
            // The 52-byte header holds three masks and so cannot carry the alpha one.
            if (infoSize == 40 || infoSize >= 56) {
                write({infoSize, 32, BI_ALPHABITFIELDS, topDown});
            }
        }
        // Compressed rows are bottom-up only.
        write({infoSize, 8, BI_RLE8, false});
        write({infoSize, 4, BI_RLE4, false});
    }
    // INT32_MIN is the one height whose sign cannot be flipped within 32 bits.
    for (const std::int32_t height : {INT32_MAX, INT32_MIN}) {
        folder.Write(QStringLiteral("edge-oversized-%1.bmp").arg(height),
                     Oversized(INT32_MAX, height));
    }
    folder.Report("BMP");
    return 0;
}
