#pragma once

#include <QByteArray>
#include <QImage>
#include <QRandomGenerator>
#include <QSize>
#include <QString>

// Skin pictures for tests, and what the strip must show after each. Every
// pixel of a test skin has a colour drawn at random, so a glyph or a band cut
// from the wrong place, or left as it was, cannot pass for the right one.
namespace SkinPictures {

inline constexpr QRgb Blue = 0xff0000ff;
inline const QByteArray Digits = "0123456789,.";

// A skin of two plain bands: the glyph cells in one colour, the background
// band in another.
inline QImage TwoBands(QRgb glyphs, QRgb background) {
    QImage skin(210, 36, QImage::Format_RGB32);
    skin.fill(glyphs);
    for (int y = 18; y < 36; ++y) {
        for (int x = 0; x < 210; ++x) {
            skin.setPixel(x, y, background);
        }
    }
    return skin;
}

inline QImage Noise(QSize size, quint32 seed) {
    QRandomGenerator random(seed);
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            image.setPixel(x, y, 0xff000000u | (random.generate() & 0xffffffu));
        }
    }
    return image;
}

// The skin's pixels in a rectangle of it; blue wherever the picture has none.
inline QImage Part(const QImage& skin, const QRect& part) {
    QImage image(part.size(), QImage::Format_RGB32);
    image.fill(Blue);
    for (int y = 0; y < part.height(); ++y) {
        for (int x = 0; x < part.width(); ++x) {
            const QPoint from = part.topLeft() + QPoint(x, y);
            if (skin.rect().contains(from)) {
                image.setPixel(x, y, skin.pixel(from));
            }
        }
    }
    return image;
}

// The strip's 210 by 18 background after the skin: its rows 18 to 35.
inline QImage Background(const QImage& skin) {
    return Part(skin, QRect(0, 18, 210, 18));
}

// A text as a digit label draws it with the skin: the 9 by 18 cell of each
// character's place in "0123456789,.", from the skin's rows 0 to 17.
inline QImage Row(const QImage& skin, const QByteArray& text) {
    QImage row(9 * int(text.size()), 18, QImage::Format_RGB32);
    for (int i = 0; i < text.size(); ++i) {
        const QImage cell = Part(skin, QRect(9 * int(Digits.indexOf(text.at(i))), 0, 9, 18));
        for (int y = 0; y < 18; ++y) {
            for (int x = 0; x < 9; ++x) {
                row.setPixel(9 * i + x, y, cell.pixel(x, y));
            }
        }
    }
    return row;
}

// A picture of the shipped artwork, such as "glyphs.bmp".
inline QImage Shipped(const QString& name) {
    return QImage(QStringLiteral(":/artwork/") + name).convertToFormat(QImage::Format_RGB32);
}

// A text as a digit label draws it with the shipped glyph strip.
inline QImage ShippedRow(const QByteArray& text) {
    return Row(Shipped(QStringLiteral("glyphs.bmp")), text);
}

} // namespace SkinPictures
