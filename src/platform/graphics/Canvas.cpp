#include "graphics/Canvas.h"

#include "graphics/Bitmap.h"

#include <QPainter>
#include <vector>

namespace {
// Every target pixel takes the source pixel under its centre, so whole pixels
// are repeated or dropped and no colour is ever mixed. Qt's own fast scaling
// samples in much the same way in Qt 6.4, but its rounding is not promised
// anywhere.
QImage ScaledNearest(const QImage& source, int width, int height) {
    const QImage from = source.convertToFormat(QImage::Format_RGB32);
    QImage to(width, height, QImage::Format_RGB32);
    const qint64 sw = from.width();
    const qint64 sh = from.height();
    std::vector<int> column(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) {
        column[static_cast<size_t>(x)] = static_cast<int>((2 * x + 1) * sw / (2 * qint64{width}));
    }
    for (int y = 0; y < height; ++y) {
        const int sy = static_cast<int>((2 * y + 1) * sh / (2 * qint64{height}));
        const auto* in = reinterpret_cast<const QRgb*>(from.constScanLine(sy));
        auto* out = reinterpret_cast<QRgb*>(to.scanLine(y));
        for (int x = 0; x < width; ++x) {
            out[x] = in[column[static_cast<size_t>(x)]];
        }
    }
    return to;
}
} // namespace

TCanvas::TCanvas(TBitmap* bitmap) : FBitmap(bitmap) {}

// Runs one drawing on the surface: a painter opened on the bitmap's picture
// for this drawing alone, or the painter of the control's paint. A bitmap
// with a side of 0 has nothing to draw on, but still counts as changed.
template <class F> void TCanvas::Paint(F&& draw) {
    if (FBitmap) {
        if (!FBitmap->FImage.isNull()) {
            QPainter painter(&FBitmap->FImage);
            draw(painter);
        }
        FBitmap->Changed();
    } else if (FPainter) {
        draw(*FPainter);
    }
}

void TCanvas::FillRect(const TRect& rect) {
    if (Brush.Style == bsClear || rect.Width() <= 0 || rect.Height() <= 0) {
        return;
    }
    const QColor color = Brush.Color;
    Paint([&](QPainter& painter) { painter.fillRect(rect.ToQRect(), color); });
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* source, const TRect& src) {
    if (!source || !source->FBitmap || source->FBitmap->Empty() || dest.Width() <= 0 ||
        dest.Height() <= 0 || src.Width() <= 0 || src.Height() <= 0) {
        return;
    }
    const QImage& from = source->FBitmap->Image();
    // The part is copied out before the painter opens, so a copy within one
    // picture reads the pixels as they were.
    QImage part;
    QPoint at(dest.Left, dest.Top);
    if (dest.Width() == src.Width() && dest.Height() == src.Height()) {
        const QRect inside = src.ToQRect() & from.rect();
        if (inside.isEmpty()) {
            return;
        }
        at += inside.topLeft() - QPoint(src.Left, src.Top);
        part = from.copy(inside);
    } else {
        part = ScaledNearest(from.copy(src.ToQRect()), dest.Width(), dest.Height());
    }
    Paint([&](QPainter& painter) { painter.drawImage(at, part); });
}

void TCanvas::Draw(int x, int y, const TBitmap* bitmap) {
    if (!bitmap || bitmap->Empty()) {
        return;
    }
    // A shared copy: opening a painter on the same picture then detaches it,
    // so drawing a bitmap onto its own canvas reads the old pixels.
    const QImage picture = bitmap->Image();
    Paint([&](QPainter& painter) { painter.drawImage(QPoint(x, y), picture); });
}

void TCanvas::StretchDraw(const TRect& rect, const TBitmap* bitmap) {
    if (!bitmap || bitmap->Empty() || rect.Width() <= 0 || rect.Height() <= 0) {
        return;
    }
    QImage picture = bitmap->Image();
    if (picture.width() != rect.Width() || picture.height() != rect.Height()) {
        picture = ScaledNearest(picture, rect.Width(), rect.Height());
    }
    Paint([&](QPainter& painter) { painter.drawImage(QPoint(rect.Left, rect.Top), picture); });
}
