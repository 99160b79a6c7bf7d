// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QtGlobal>
#include <optional>

// A Windows BMP file: what it holds, read from its headers and checked
// against its bytes before any picture is made of it, and the pictures of its
// run-length data. Qt 6.4's BMP reader takes a header's word for the size of
// the picture and fills with zeros the rows a cut-off file lacks, instead of
// failing, and leaves the pixels that run-length data skip as its memory
// held them, so those it is never given. Every figure is checked before it is multiplied, so that
// no header, however large its numbers, can overflow the arithmetic.
struct TBmpLayout {
    qint64 Width = 0;
    qint64 Height = 0; // rows, whichever way they are stored
    int BitCount = 0;
    quint32 Compression = 0;
    // Entries of the colour table, for 8 bits a pixel and fewer, where it
    // starts and the bytes of each entry (3 or 4).
    int Colours = 0;
    qint64 ColoursStart = 0;
    int ColourSize = 4;
    // Where the pixel data begin and end in the file: after the last row,
    // or after the mark that ends run-length data.
    qint64 DataStart = 0;
    qint64 DataEnd = 0;
};

// The largest file that can hold a picture of maxPixels: four bytes a pixel
// and the largest headers. Run-length data take more only when they are made
// to.
qint64 MaxBmpFileSize(qint64 maxPixels);

// The layout of a whole BMP file: the "BM" file header, then an info header
// of 12 bytes (OS/2) or of 40, 52, 56, 64, 108 or 124 bytes (Windows), one
// plane of 1, 4, 8, 16, 24 or 32 bits, uncompressed, run-length encoded (8
// or 4 bits, rows bottom-up) or in bit fields (16 or 32 bits, each mask one
// run of bits, the masks apart), a colour table of at most 256 entries, and
// all the pixel data the headers promise within the file. Nothing when the
// file is anything else, or its picture has more than maxPixels pixels.
std::optional<TBmpLayout> ReadBmpLayout(QByteArrayView file, qint64 maxPixels);

// Qt 6.4's reader sets every entry a colour table declares and warns once for
// each that the pixels cannot index (254 lines for a 1-bit picture that
// declares 256 colours). Cuts the declared table of such a file, whose
// layout ReadBmpLayout gave, to the entries the pixels can index, and pins
// the data offset where the pixel data start, so that Qt reads the same
// pixels and the same colours for them.
void TrimColourTable(QByteArray& file, const TBmpLayout& layout);

// Whether the file's pixels are run-length encoded.
bool IsRunLength(const TBmpLayout& layout);

// The picture of a file whose layout ReadBmpLayout gave and whose pixels are
// run-length encoded, in QImage::Format_RGB32: each pixel the colour of its
// index, black for an index beyond the table, and the first colour where no
// run reaches. A null image when its memory cannot be had.
QImage ReadRunLengthPicture(QByteArrayView file, const TBmpLayout& layout);
