// SPDX-License-Identifier: MIT
#include "graphics/Bitmap.h"

#include "core/Exception.h"
#include "core/OpenRegularFile.h"
#include "graphics/BmpFile.h"
#include "graphics/Canvas.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

namespace {
// At most so many bytes from the device. A device of known size (a file, a
// buffer) is read in one piece of that size; any other a piece at a time, as
// Qt 6.4's read of a length takes that much memory first, however short the
// data. Either way a device that holds more than it said is read to the end.
QByteArray ReadUpTo(QIODevice& stream, qint64 most) {
    constexpr qint64 Piece = 64 * 1024;
    QByteArray bytes;
    if (!stream.isSequential()) {
        const qint64 left = stream.size() - stream.pos();
        if (left > 0) {
            bytes = stream.read(std::min(left, most));
        }
    }
    while (bytes.size() < most && !stream.atEnd()) {
        const QByteArray piece = stream.read(std::min(Piece, most - bytes.size()));
        if (piece.isEmpty()) {
            break;
        }
        bytes += piece;
    }
    return bytes;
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
    LoadFromStream(stream, MaxPixels);
}

void TBitmap::LoadFromStream(QIODevice& stream, std::int64_t maxPixels) {
    // Read whole and checked here, where a fuzzer sees every branch, before
    // Qt's reader decodes it (run-length data are decoded here too); a file
    // larger than any picture within the limit is refused before it is read
    // further.
    maxPixels = std::min(maxPixels, MaxPixels);
    const qint64 limit = MaxBmpFileSize(maxPixels);
    QByteArray bytes = ReadUpTo(stream, limit + 1);
    const std::optional<TBmpLayout> layout =
        bytes.size() > limit ? std::nullopt : ReadBmpLayout(bytes, maxPixels);
    if (!layout) {
        throw EInvalidGraphic::InvalidBitmap();
    }
    QImage image;
    if (IsRunLength(*layout)) {
        image = ReadRunLengthPicture(bytes, *layout);
    } else {
        // Only what the checks passed, and only as BMP, whatever the name or
        // the content suggest.
        bytes.truncate(layout->DataEnd);
        TrimColourTable(bytes, *layout);
        QBuffer file(&bytes);
        file.open(QIODevice::ReadOnly);
        QImageReader reader(&file, "bmp");
        reader.setAutoDetectImageFormat(false);
        image = reader.read();
    }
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
