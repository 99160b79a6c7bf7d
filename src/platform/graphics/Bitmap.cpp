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

namespace {
constexpr quint32 BI_RGB = 0;
constexpr quint32 BI_RLE8 = 1;
constexpr quint32 BI_RLE4 = 2;
constexpr quint32 BI_BITFIELDS = 3;
constexpr quint32 BI_ALPHABITFIELDS = 6;

// Qt 6.4's BMP reader fills the rows that a cut-off file lacks instead of
// failing, so the length that the headers promise is checked against the
// file first. Compressed pixel data states its length in the header; a file
// without that figure, or with an encoding Qt does not read, is left to Qt.
bool PixelDataComplete(QIODevice& file) {
    const QByteArray head = file.peek(54);
    if (head.size() < 26 || !head.startsWith("BM")) {
        return false;
    }
    const auto* bytes = reinterpret_cast<const uchar*>(head.constData());
    const qint64 dataStart = qFromLittleEndian<quint32>(bytes + 10);
    const quint32 infoSize = qFromLittleEndian<quint32>(bytes + 14);
    qint64 width = 0;
    qint64 height = 0;
    qint64 bitCount = 0;
    quint32 compression = BI_RGB;
    qint64 imageSize = 0;
    if (infoSize == 12) {
        width = qFromLittleEndian<quint16>(bytes + 18);
        height = qFromLittleEndian<quint16>(bytes + 20);
        bitCount = qFromLittleEndian<quint16>(bytes + 24);
    } else if (head.size() >= 38) {
        width = qFromLittleEndian<qint32>(bytes + 18);
        height = qFromLittleEndian<qint32>(bytes + 22);
        bitCount = qFromLittleEndian<quint16>(bytes + 28);
        compression = qFromLittleEndian<quint32>(bytes + 30);
        imageSize = qFromLittleEndian<quint32>(bytes + 34);
    } else {
        return false;
    }
    qint64 dataSize = 0;
    if (compression == BI_RGB || compression == BI_BITFIELDS || compression == BI_ALPHABITFIELDS) {
        const qint64 rowBytes = (qAbs(width) * bitCount + 31) / 32 * 4;
        dataSize = rowBytes * qAbs(height);
    } else if (compression == BI_RLE8 || compression == BI_RLE4) {
        dataSize = imageSize;
    }
    return dataStart + dataSize <= file.size();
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
    if (!PixelDataComplete(file)) {
        throw EInvalidGraphic::InvalidBitmap();
    }
    // Only BMP, whatever the name or the content suggest. The size comes from
    // the header alone, before any pixel memory is taken.
    QImageReader reader(&file, "bmp");
    reader.setAutoDetectImageFormat(false);
    const QSize size = reader.size();
    if (!size.isValid() || qint64{size.width()} * size.height() > MaxPixels) {
        throw EInvalidGraphic::InvalidBitmap();
    }
    const QImage image = reader.read();
    if (image.isNull()) {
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
