// SPDX-License-Identifier: MIT
#include "graphics/Bitmap.h"

#include "core/Exception.h"
#include "core/OpenRegularFile.h"
#include "graphics/Canvas.h"

#include <QFile>
#include <QImageReader>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

namespace {
constexpr quint32 BI_RGB = 0;
constexpr quint32 BI_RLE8 = 1;
constexpr quint32 BI_RLE4 = 2;
constexpr quint32 BI_BITFIELDS = 3;
constexpr quint32 BI_ALPHABITFIELDS = 6;

// What a BMP file's headers say about its picture, read before Qt's reader
// takes any memory for it.
struct TBmpLayout {
    qint64 Width = 0;
    qint64 Height = 0; // rows, whichever way they are stored
};

// Reads the headers and checks that the file holds the pixel data they
// promise: Qt 6.4's BMP reader fills the rows that a cut-off file lacks instead
// of failing. Compressed pixel data states its length in the header; a file
// without that figure, or with an encoding Qt does not read, is left to Qt.
// A negative height marks rows stored top-down, which several programs
// write; the picture is the same. Every figure is checked before it is
// multiplied, so that no header, however large its numbers, can overflow the
// arithmetic. Nothing when the file is not a plausible BMP within MaxPixels.
std::optional<TBmpLayout> ReadLayout(QIODevice& file, qint64 maxPixels) {
    const QByteArray head = file.peek(54);
    if (head.size() < 26 || !head.startsWith("BM")) {
        return std::nullopt;
    }
    const auto* bytes = reinterpret_cast<const uchar*>(head.constData());
    const qint64 dataStart = qFromLittleEndian<quint32>(bytes + 10);
    const quint32 infoSize = qFromLittleEndian<quint32>(bytes + 14);
    TBmpLayout layout;
    qint64 bitCount = 0;
    quint32 compression = BI_RGB;
    qint64 imageSize = 0;
    if (infoSize == 12) {
        layout.Width = qFromLittleEndian<quint16>(bytes + 18);
        layout.Height = qFromLittleEndian<quint16>(bytes + 20);
        bitCount = qFromLittleEndian<quint16>(bytes + 24);
    } else if (head.size() >= 38) {
        layout.Width = qFromLittleEndian<qint32>(bytes + 18);
        layout.Height = qAbs(qint64{qFromLittleEndian<qint32>(bytes + 22)});
        bitCount = qFromLittleEndian<quint16>(bytes + 28);
        compression = qFromLittleEndian<quint32>(bytes + 30);
        imageSize = qFromLittleEndian<quint32>(bytes + 34);
    } else {
        return std::nullopt;
    }
    // Both sides are below 2^32 here, so their product fits.
    if (layout.Width <= 0 || layout.Height <= 0 || layout.Width * layout.Height > maxPixels ||
        bitCount <= 0 || bitCount > 32) {
        return std::nullopt;
    }
    qint64 dataSize = 0;
    if (compression == BI_RGB || compression == BI_BITFIELDS || compression == BI_ALPHABITFIELDS) {
        const qint64 rowBytes = (layout.Width * bitCount + 31) / 32 * 4;
        dataSize = rowBytes * layout.Height;
    } else if (compression == BI_RLE8 || compression == BI_RLE4) {
        dataSize = imageSize;
    }
    if (dataStart + dataSize > file.size()) {
        return std::nullopt;
    }
    return layout;
}
} // namespace

TBitmap::TBitmap() : FCanvas(std::make_unique<TCanvas>(this)) {}

TBitmap::~TBitmap() = default;

void TBitmap::SetWidth(int value) {
    Resize(value, FHeight);
}

void TBitmap::SetHeight(int value) {
    Resize(FWidth, value);
}

void TBitmap::Resize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == FWidth && height == FHeight) {
        return;
    }
    QImage resized;
    if (width > 0 && height > 0) {
        resized = QImage(width, height, QImage::Format_RGB32);
        if (resized.isNull()) {
            throw std::bad_alloc();
        }
        resized.fill(FCanvas->Brush.Color);
        const int commonWidth = std::min(width, FImage.width());
        const int commonHeight = std::min(height, FImage.height());
        for (int y = 0; y < commonHeight; ++y) {
            std::memcpy(resized.scanLine(y), FImage.constScanLine(y),
                        static_cast<size_t>(commonWidth) * sizeof(QRgb));
        }
    }
    FImage = resized;
    FWidth = width;
    FHeight = height;
    Changed();
}

void TBitmap::Assign(const TBitmap* source) {
    if (source == this) {
        return;
    }
    if (source) {
        FImage = source->FImage;
        FWidth = source->FWidth;
        FHeight = source->FHeight;
    } else {
        FImage = QImage();
        FWidth = 0;
        FHeight = 0;
    }
    Changed();
}

void TBitmap::LoadFromFile(const QString& fileName) {
    QFile file;
    if (!OpenRegularFile(file, fileName)) {
        throw EFOpenError::CannotOpen(fileName);
    }
    LoadFromStream(file);
}

void TBitmap::LoadFromStream(QIODevice& stream) {
    const std::optional<TBmpLayout> layout = ReadLayout(stream, MaxPixels);
    if (!layout) {
        throw EInvalidGraphic::InvalidBitmap();
    }
    // Only BMP, whatever the name or the content suggest.
    QImageReader reader(&stream, "bmp");
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (image.isNull() || image.width() != layout->Width || image.height() != layout->Height) {
        throw EInvalidGraphic::InvalidBitmap();
    }
    FImage = image.convertToFormat(QImage::Format_RGB32);
    FWidth = FImage.width();
    FHeight = FImage.height();
    Changed();
}

void TBitmap::Changed() {
    if (OnChange) {
        OnChange();
    }
}
