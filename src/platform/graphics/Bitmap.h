// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class QIODevice;
class TCanvas;

// A picture in memory, drawn on through its canvas. Its size may be 0 on
// either side; the sides are kept apart from the image, since an image with a
// side of 0 forgets the other one.
class TBitmap {
public:
    TBitmap();
    ~TBitmap();
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // The pixels of the area common to the old and the new size stay; what the
    // picture gains is filled with the canvas's brush colour.
    void SetWidth(int value);
    void SetHeight(int value);
    bool Empty() const { return FWidth == 0 || FHeight == 0; }

    // Takes over a copy of the source's picture; nullptr empties this one.
    void Assign(const TBitmap* source);

    TCanvas* Canvas() const { return FCanvas.get(); }

    // Reads a Windows BMP file, a Qt resource (":/...") included. A file that
    // cannot be opened raises EFOpenError; one that is not a complete BMP, or
    // whose picture has more than MaxPixels pixels, raises EInvalidGraphic. On
    // any failure the picture stays as it was.
    void LoadFromFile(const QString& fileName);
    // The same from a device open for reading, at the file's first byte.
    void LoadFromStream(QIODevice& stream);
    // The same with a limit of its own, at most MaxPixels: the fuzz target
    // explores the decoder with small pictures, which cost it little time.
    void LoadFromStream(QIODevice& stream, std::int64_t maxPixels);

    // The pixels, in QImage::Format_RGB32; a null image while the bitmap is empty.
    const QImage& Image() const { return FImage; }

    // Called after every change of the picture: a load, a resize, an Assign or
    // a drawing through the canvas.
    std::function<void()> OnChange;

    // Guards against pictures whose header asks for more memory than a skin
    // could ever need (4096 by 4096, 64 MB at 32 bits).
    static constexpr std::int64_t MaxPixels = std::int64_t{1} << 24;

private:
    friend class TCanvas;

    void Resize(int width, int height);
    void Changed();

    int FWidth = 0;
    int FHeight = 0;
    QImage FImage;
    std::unique_ptr<TCanvas> FCanvas;
};
