// SPDX-License-Identifier: MIT
// TBitmap and TCanvas: loading BMP files, resizing, assigning, and the four
// drawing operations with their clipping and scaling.

#include "core/Exception.h"
#include "graphics/Bitmap.h"
#include "graphics/Canvas.h"
#include "support/SocketFile.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

// Checks bitmaps by comparing pictures written as rows of letters. Picture turns such rows into an
// image and Text turns an image back, so a failure prints as readable rows. For loading, small
// builders pack the same pictures into BMP bytes, which are written to a temporary folder and read
// by LoadFromFile; wrong files are made by changing one detail of a sound one. For drawing, Fill
// prepares source and target, one canvas operation runs, and the whole target is compared, so
// stray pixels count as well.
Q_DECLARE_METATYPE(TRect)

namespace {

// Pictures written as text, one character a pixel: '.' is white and every
// letter a colour of its own, so that a misplaced pixel shows in the diff.
QRgb ColorOf(char c) {
    if (c == '.') {
        return qRgb(255, 255, 255);
    }
    // Valid for 'a' to 'z' only. 'a' gives (20, 200, 0) and 'z' gives (245, 25, 232), so red and
    // green stay within a byte without wrapping. Red alone differs for each letter and never
    // reaches the 255 of white.
    const int i = c - 'a';
    return qRgb(20 + 9 * i, 200 - 7 * i, (40 * i) % 256);
}

// The first row sets the width, so the rows must be equally long. No rows give a null image. The
// format is the one a loaded bitmap must have, which lets images be compared directly.
QImage Picture(const QStringList& rows) {
    QImage image(rows.isEmpty() ? 0 : int(rows[0].size()), int(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < rows.size(); ++y) {
        for (int x = 0; x < rows[y].size(); ++x) {
            image.setPixel(x, y, ColorOf(rows[y][x].toLatin1()));
        }
    }
    return image;
}

// The reverse of Picture. A colour that belongs to no letter becomes '?', so a blend of two pixels
// fails a comparison instead of passing for one of them.
QStringList Text(const QImage& image) {
    QStringList rows;
    for (int y = 0; y < image.height(); ++y) {
        QString row;
        for (int x = 0; x < image.width(); ++x) {
            // The alpha byte is forced to opaque because the colours from ColorOf are opaque and
            // the comparison covers all 32 bits.
            const QRgb pixel = image.pixel(x, y) | 0xff000000u;
            char c = '?';
            for (char k : QByteArrayLiteral(".abcdefghijklmnopqrstuvwxyz")) {
                if (ColorOf(k) == pixel) {
                    c = k;
                    break;
                }
            }
            row += QLatin1Char(c);
        }
        rows << row;
    }
    return rows;
}

// Puts a picture into a bitmap through the bitmap's own canvas.
void Fill(TBitmap& bitmap, const QStringList& rows) {
    const QImage picture = Picture(rows);
    bitmap.SetWidth(picture.width());
    bitmap.SetHeight(picture.height());
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // The brush keeps the colour of the last pixel afterwards. Tests that go on to fill or
            // enlarge the bitmap therefore set a colour of their own first.
            bitmap.Canvas()->Brush.Color = QColor(picture.pixel(x, y));
            bitmap.Canvas()->FillRect(Rect(x, y, x + 1, y + 1));
        }
    }
}

// A BMP file written field by field, so that a test can write a wrong one too.
struct BmpFile {
    // The builders below fill this struct by position in braces, so a field added or moved here
    // shifts their values.
    int width = 0;
    // Negative for rows stored from the top down.
    int height = 0;
    int bitCount = 24;
    // The builders use 0 for plain pixels, 1 for 8-bit runs, 2 for 4-bit runs and 3 for bit
    // fields.
    quint32 compression = 0;
    bool coreHeader = false; // the OS/2 12-byte header
    QList<quint32> masks;    // bit fields, after the header
    QList<QRgb> palette;
    QByteArray pixels; // as stored: bottom row first, rows padded to 4 bytes

    // Header, masks and palette are gathered first, because the file header in front of them must
    // state where the pixels start. With a 40-byte header and 16 colours that is 14 + 40 + 64 =
    // 118. Nothing is checked, so contradictory fields are written as they stand.
    QByteArray Bytes() const {
        QByteArray info;
        QDataStream out(&info, QIODevice::WriteOnly);
        out.setByteOrder(QDataStream::LittleEndian);
        if (coreHeader) {
            // The short header keeps both sides in 16 bits and has no place for the compression or
            // the number of colours.
            out << quint32(12) << quint16(width) << quint16(height) << quint16(1)
                << quint16(bitCount);
        } else {
            out << quint32(40) << qint32(width) << qint32(height) << quint16(1) << quint16(bitCount)
                << compression << quint32(pixels.size()) << qint32(2835) << qint32(2835)
                << quint32(palette.size()) << quint32(0);
        }
        for (quint32 mask : masks) {
            out << mask;
        }
        for (QRgb c : palette) {
            // Palette entries are stored blue first. They take four bytes after the 40-byte
            // header, the last one zero, but three after the OS/2 header.
            out << quint8(qBlue(c)) << quint8(qGreen(c)) << quint8(qRed(c));
            if (!coreHeader) {
                out << quint8(0);
            }
        }
        QByteArray file;
        QDataStream head(&file, QIODevice::WriteOnly);
        head.setByteOrder(QDataStream::LittleEndian);
        // The file header takes 14 bytes: 2 for the signature, then 4 each for the file size, the
        // reserved part and this offset.
        const quint32 offset = 14 + quint32(info.size());
        // Raw, because streaming the string would put a length in front of it.
        head.writeRawData("BM", 2);
        head << quint32(offset + pixels.size()) << quint32(0) << offset;
        return file + info + pixels;
    }
};

// Rows given top row first, stored bottom-up unless asked otherwise.
QByteArray PaddedRows(QList<QByteArray> rows, bool topDown = false) {
    QByteArray data;
    if (!topDown) {
        std::reverse(rows.begin(), rows.end());
    }
    for (QByteArray row : rows) {
        // BMP rows end on a 4-byte boundary: five pixels at 24 bits take 15 bytes and get one
        // more, three take 9 and get three more.
        while (row.size() % 4 != 0) {
            row.append('\0');
        }
        data += row;
    }
    return data;
}

// 4 bits a pixel; each character of a row is the palette index in hex.
BmpFile Bmp4(const QStringList& rows, const QList<QRgb>& palette, bool topDown = false) {
    QList<QByteArray> packed;
    for (const QString& row : rows) {
        QByteArray bytes;
        for (int x = 0; x < row.size(); x += 2) {
            const int high = row.mid(x, 1).toInt(nullptr, 16);
            // With an odd width the last byte has only its high half in use: "c9f" packs to C9 F0.
            const int low = x + 1 < row.size() ? row.mid(x + 1, 1).toInt(nullptr, 16) : 0;
            bytes.append(char(high << 4 | low));
        }
        packed << bytes;
    }
    // A negative height marks rows stored from the top down.
    const int height = topDown ? -int(rows.size()) : int(rows.size());
    return {int(rows[0].size()), height, 4, 0, false, {}, palette, PaddedRows(packed, topDown)};
}

// The two flags do not go together: the OS/2 header writes the height as an unsigned 16-bit
// number, which cannot carry the minus sign of top-down rows.
BmpFile Bmp24(const QImage& picture, bool coreHeader = false, bool topDown = false) {
    QList<QByteArray> rows;
    for (int y = 0; y < picture.height(); ++y) {
        QByteArray row;
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb c = picture.pixel(x, y);
            row.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
        }
        rows << row;
    }
    const int height = topDown ? -picture.height() : picture.height();
    return {picture.width(), height, 24, 0, coreHeader, {}, {}, PaddedRows(rows, topDown)};
}

// 8 bits a pixel, run-length encoded: one run per pixel, an end-of-line mark
// after each row, bottom row first, and the end-of-picture mark.
BmpFile BmpRle8(const QList<QByteArray>& rows, const QList<QRgb>& palette) {
    QByteArray data;
    for (auto row = rows.crbegin(); row != rows.crend(); ++row) {
        for (char index : *row) {
            // A run is a count and then an index. The row 0, 1, 2 becomes 01 00 01 01 01 02,
            // followed by 00 00 for the end of the row.
            data.append('\1').append(index);
        }
        data.append('\0').append('\0');
    }
    data.append('\0').append('\1');
    return {int(rows[0].size()), int(rows.size()), 8, 1, false, {}, palette, data};
}

// Run-length data as given, at 8 or 4 bits a pixel.
BmpFile BmpRle(int bitCount, int width, int height, const QByteArray& data,
               const QList<QRgb>& palette) {
    // The data must bring its own end marks, as nothing is added here. That is what lets a caller
    // pass data that stops too early.
    return {width, height, bitCount, bitCount == 8 ? 1u : 2u, false, {}, palette, data};
}

// 32 bits a pixel in bit fields: each pixel the sum of its red, green and
// blue shifted to where the masks put them.
BmpFile Bmp32Fields(const QImage& picture, const QList<quint32>& masks) {
    QList<QByteArray> rows;
    for (int y = 0; y < picture.height(); ++y) {
        QByteArray row;
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb c = picture.pixel(x, y);
            quint32 pixel = 0;
            int channel = 0;
            for (int value : {qRed(c), qGreen(c), qBlue(c)}) {
                // The masks are read in the order red, green, blue, whatever their place in the
                // pixel.
                const quint32 mask = masks[channel++];
                // The shift is done first, then the mask, then the merge. With the mask 0xff00 a
                // green of 200 is moved up by 8 bits. Values are not scaled down to a narrower
                // mask; bits that do not fit are dropped.
                pixel |= quint32(value) << qCountTrailingZeroBits(mask) & mask;
            }
            row.append(reinterpret_cast<const char*>(&pixel), 4);
        }
        rows << row;
    }
    return {picture.width(), picture.height(), 32, 3, false, masks, {}, PaddedRows(rows)};
}

const QList<QRgb> Palette16 = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
};

// A sound picture in another format. A general image reader could open it, so it shows that the
// loader goes by the BMP format and not by whatever Qt can read.
QByteArray PngBytes() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Picture({"ab", "cd"}).save(&buffer, "png");
    return bytes;
}

} // namespace

class TestBitmap : public QObject {
    Q_OBJECT

private:
    // Removed together with the test object. The files for the failure rows are made while the
    // rows are set up and must last until those rows run, so their names must differ.
    QTemporaryDir dir;
    QString Fifo(const QString& name) {
        const QString path = dir.filePath(name);
        // Fails if the path already exists, so each name can be used once. The helper returns a
        // value and cannot use QVERIFY, hence the abort.
        if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0) {
            qFatal("cannot make the FIFO %s", qPrintable(path));
        }
        return path;
    }

    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        // A short write counts as a failure too, since a truncated file would make a test check
        // something other than its name says. The file is closed when the function returns, before
        // anyone loads it.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            qFatal("cannot write %s", qPrintable(path));
        }
        return path;
    }

    QString Socket(const QString& name) {
        const QString path = dir.filePath(name);
        if (!MakeSocketFile(path)) {
            qFatal("cannot make a socket at %s", qPrintable(path));
        }
        return path;
    }

private slots:
    void loadValid_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QImage>("expected");

        // Palette entries 12 (blue), 9 (red), 15 (white) and 0 (black); an odd
        // width leaves half a byte and the row padding unused.
        QImage four(3, 2, QImage::Format_RGB32);
        // Spelled out as colours and not built with Picture, as these come from the 16-colour
        // palette and have no letters.
        four.setPixel(0, 0, qRgb(0, 0, 255));
        four.setPixel(1, 0, qRgb(255, 0, 0));
        four.setPixel(2, 0, qRgb(255, 255, 255));
        four.setPixel(0, 1, qRgb(255, 255, 255));
        four.setPixel(1, 1, qRgb(0, 0, 0));
        four.setPixel(2, 1, qRgb(0, 0, 255));
        QTest::newRow("4 bits, standard palette")
            << Bmp4({"c9f", "f0c"}, Palette16).Bytes() << four;
        QTest::newRow("4 bits, rows top-down")
            << Bmp4({"c9f", "f0c"}, Palette16, true).Bytes() << four;

        // Five pixels wide, so that each 24-bit row has 15 bytes and needs one byte of padding.
        const QImage picture = Picture({"abcde", "fghij", "klmno"});
        QTest::newRow("24 bits") << Bmp24(picture).Bytes() << picture;
        QTest::newRow("24 bits, OS/2 header") << Bmp24(picture, true).Bytes() << picture;
        QTest::newRow("24 bits, rows top-down") << Bmp24(picture, false, true).Bytes() << picture;

        QList<QRgb> palette;
        for (char c : QByteArrayLiteral("abcdef")) {
            palette << ColorOf(c);
        }
        QTest::newRow("8 bits, run-length encoded")
            << BmpRle8({QByteArray("\0\1\2", 3), QByteArray("\3\4\5", 3)}, palette).Bytes()
            << Picture({"abc", "def"});
        // Runs of pixels as they are, padded to a 16-bit word, and a jump
        // that leaves pixels of the first colour.
        const QByteArray absolute8("\0\3\3\4\5\0\0\0"
                                   "\0\2\2\0\1\2\0\0"
                                   "\0\1",
                                   18);
        // The bottom row comes first: three literal indices 3, 4, 5 give "def", with one byte of
        // padding. Then a jump of two to the right and none up, and a run of one pixel of index 2,
        // give "c" in the third column. The two skipped pixels keep index 0, which is 'a'.
        QTest::newRow("8 bits, run-length encoded, as they are and a jump")
            << BmpRle(8, 3, 2, absolute8, palette).Bytes() << Picture({"aac", "def"});
        QList<QRgb> ten = palette;
        for (char c : QByteArrayLiteral("ghij")) {
            ten << ColorOf(c);
        }
        const QByteArray absolute4("\0\5\x56\x78\x90\0\0\0"
                                   "\0\5\x01\x23\x40\0\0\0"
                                   "\0\1",
                                   18);
        // Five literal pixels take two and a half bytes, so the last half byte is unused and one
        // byte pads the data to an even length. 56 78 90 gives the indices 5 to 9, the bottom row
        // "fghij".
        QTest::newRow("4 bits, run-length encoded, as they are")
            << BmpRle(4, 5, 2, absolute4, ten).Bytes() << Picture({"abcde", "fghij"});
        QTest::newRow("32 bits in bit fields")
            << Bmp32Fields(picture, {0xff0000, 0xff00, 0xff}).Bytes() << picture;
        // Red now sits in the lowest byte. A reader that ignored the masks and assumed the usual
        // order would swap red and blue.
        QTest::newRow("32 bits in bit fields, blue at the top")
            << Bmp32Fields(picture, {0xff, 0xff00, 0xff0000}).Bytes() << picture;

        // A table longer than the pixels can index: the first two colours
        // count, and Qt's reader is not left to warn for each of the rest.
        QList<QRgb> long256 = {qRgb(255, 0, 0), qRgb(0, 255, 0)};
        while (long256.size() < 256) {
            long256 << qRgb(0, 0, long256.size());
        }
        QImage mono(3, 2, QImage::Format_RGB32);
        mono.setPixel(0, 0, qRgb(0, 255, 0));
        mono.setPixel(1, 0, qRgb(255, 0, 0));
        mono.setPixel(2, 0, qRgb(0, 255, 0));
        mono.setPixel(0, 1, qRgb(255, 0, 0));
        mono.setPixel(1, 1, qRgb(0, 255, 0));
        mono.setPixel(2, 1, qRgb(255, 0, 0));
        // The highest bit is the leftmost pixel. A0 starts with the bits 101, green, red, green;
        // 40 starts with 010, red, green, red. The other five bits of each byte are unused.
        QTest::newRow("1 bit, a table of 256 colours")
            << BmpFile{3, 2, 1, 0, false, {}, long256, PaddedRows({"\xA0", "\x40"})}.Bytes()
            << mono;
    }

    void loadValid() {
        QFETCH(QByteArray, file);
        QFETCH(QImage, expected);
        TBitmap bitmap;
        int changes = 0;
        bitmap.OnChange = [&] { ++changes; };
        // The pattern matches a warning with any text, so a load that succeeds but makes Qt
        // complain still fails the test.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));

        bitmap.LoadFromFile(Write(QStringLiteral("valid.bmp"), file));

        QCOMPARE(bitmap.Width(), expected.width());
        QCOMPARE(bitmap.Height(), expected.height());
        // Files of 1, 4, 8 and 24 bits must all end up in this one format.
        QCOMPARE(bitmap.Image().format(), QImage::Format_RGB32);
        QCOMPARE(bitmap.Image(), expected);
        // One notification for the whole load, although width, height and pixels all change.
        QCOMPARE(changes, 1);
    }

    void loadFailure_data() {
        QTest::addColumn<QString>("path");
        // True where LoadFromFile must raise EFOpenError, false where the file opens but its
        // content is refused with EInvalidGraphic.
        QTest::addColumn<bool>("openError");

        const QByteArray valid = Bmp24(Picture({"abcde", "fghij", "klmno"})).Bytes();
        // A header asking for 5000 by 5000 pixels, whose compressed data is
        // nothing but the end mark: small on disk, large in memory.
        BmpFile bomb = BmpRle8({QByteArray("\0", 1)}, {ColorOf('a')});
        // 25 million pixels, about 100 MB at four bytes each, from a file of well under a hundred
        // bytes.
        bomb.width = 5000;
        bomb.height = 5000;
        bomb.pixels = QByteArray("\0\1", 2);

        // Headers whose sides, multiplied out, overflow 64 bits: nothing may
        // be computed from them before they are checked.
        BmpFile huge = Bmp24(Picture({"a"}));
        huge.bitCount = 32;
        // Nearly 2^31 by 2^31 pixels at 2^5 bits come to about 2^67 bits.
        huge.width = std::numeric_limits<qint32>::max();
        huge.height = std::numeric_limits<qint32>::max();
        BmpFile hugeTopDown = huge;
        // This height has no positive counterpart in 32 bits, so merely negating it to get the
        // number of rows would overflow.
        hugeTopDown.height = std::numeric_limits<qint32>::min();

        // Files whose headers promise what they do not hold, or describe no
        // picture at all.
        QList<QRgb> six;
        for (char c : QByteArrayLiteral("abcdef")) {
            six << ColorOf(c);
        }
        const QList<QByteArray> rle8Rows{QByteArray("\0\1\2", 3), QByteArray("\3\4\5", 3)};
        BmpFile rleCut = BmpRle8(rle8Rows, six);
        rleCut.pixels.chop(4); // the last end of row and the end of the picture
        BmpFile rleTopDown = BmpRle8(rle8Rows, six);
        // Run-length data is stored bottom-up, so a negative height contradicts the compression.
        rleTopDown.height = -rleTopDown.height;
        BmpFile rleAsFourBits = BmpRle8(rle8Rows, six);
        // The compression field still says 8-bit runs, so the two header fields disagree.
        rleAsFourBits.bitCount = 4;
        // Announces three literal pixels but holds the indices of two.
        const QByteArray absoluteCut("\0\3\3\4", 4);
        QByteArray twoPlanes = valid;
        // The low byte of the number of planes, 12 bytes into the info header that starts at 14.
        twoPlanes[26] = 2;
        QByteArray oddHeader = valid;
        // The low byte of the info header's own size, which was 40.
        oddHeader[14] = 41;
        const QImage three = Picture({"abc"});
        QByteArray manyColours = BmpRle8(rle8Rows, six).Bytes();
        // Offset 46 is the colour count, 32 bytes into the info header. Only the count changes;
        // the table keeps its six entries. Eight bits can index 256 colours, so 257 is one too
        // many.
        qToLittleEndian<quint32>(257, manyColours.data() + 46);
        const QByteArray colours = Bmp4({"c9f", "f0c"}, Palette16).Bytes();
        QTest::newRow("run-length data cut short")
            << Write(QStringLiteral("rle-cut.bmp"), rleCut.Bytes()) << false;
        QTest::newRow("run of pixels as they are cut short")
            << Write(QStringLiteral("absolute-cut.bmp"), BmpRle(8, 3, 1, absoluteCut, six).Bytes())
            << false;
        QTest::newRow("run-length rows top-down")
            << Write(QStringLiteral("rle-top-down.bmp"), rleTopDown.Bytes()) << false;
        QTest::newRow("8-bit run-length data at 4 bits")
            << Write(QStringLiteral("rle-4.bmp"), rleAsFourBits.Bytes()) << false;
        QTest::newRow("two planes") << Write(QStringLiteral("planes.bmp"), twoPlanes) << false;
        QTest::newRow("an info header of 41 bytes")
            << Write(QStringLiteral("header-41.bmp"), oddHeader) << false;
        // The green mask 0xff80 and the blue mask 0xff both claim bit 7.
        QTest::newRow("bit fields that share bits")
            << Write(QStringLiteral("fields-shared.bmp"),
                     Bmp32Fields(three, {0xff0000, 0xff80, 0xff}).Bytes())
            << false;
        // The green mask has ones in bits 4 to 7 and 12 to 15 but none between. Blue is narrowed
        // to 0xf so that no bits are shared and the gap is the sole defect.
        QTest::newRow("a bit field with a gap")
            << Write(QStringLiteral("fields-gap.bmp"),
                     Bmp32Fields(three, {0xff0000, 0xf0f0, 0xf}).Bytes())
            << false;
        QTest::newRow("a colour table of 257 entries")
            << Write(QStringLiteral("colours.bmp"), manyColours) << false;
        // Both headers are whole, but the table's 64 bytes stop after 30, in the middle of the
        // eighth colour.
        QTest::newRow("colour table cut off")
            << Write(QStringLiteral("colours-cut.bmp"), colours.left(14 + 40 + 30)) << false;
        QTest::newRow("missing file") << dir.filePath(QStringLiteral("missing.bmp")) << true;
        QTest::newRow("folder") << dir.path() << true;
        QTest::newRow("socket, which no one opens as a file")
            << Socket(QStringLiteral("socket.bmp")) << true;
        QTest::newRow("text file named .bmp")
            << QStringLiteral(LUMETTA_FIXTURES "/not-a-bitmap.bmp") << false;
        QTest::newRow("empty file") << Write(QStringLiteral("empty.bmp"), {}) << false;
        QTest::newRow("PNG named .bmp") << Write(QStringLiteral("png.bmp"), PngBytes()) << false;
        // 14 + 40 bytes: both headers are complete and there are no pixels at all.
        QTest::newRow("headers only")
            << Write(QStringLiteral("headers.bmp"), valid.left(54)) << false;
        // The byte that goes is the padding of the row stored last, not part of a pixel. The
        // loader must insist on the padding as well.
        QTest::newRow("last byte cut off")
            << Write(QStringLiteral("cut.bmp"), valid.left(valid.size() - 1)) << false;
        QTest::newRow("more pixels than allowed")
            << Write(QStringLiteral("bomb.bmp"), bomb.Bytes()) << false;
        QTest::newRow("2^31 by 2^31 at 32 bits")
            << Write(QStringLiteral("huge.bmp"), huge.Bytes()) << false;
        QTest::newRow("2^31 by -2^31 at 32 bits")
            << Write(QStringLiteral("huge-top-down.bmp"), hugeTopDown.Bytes()) << false;
        // Not regular files: a FIFO without a writer would block the open
        // for ever, a device the reads; the socket is above.
        QTest::newRow("FIFO") << Fifo(QStringLiteral("fifo.bmp")) << true;
        QTest::newRow("character device") << QStringLiteral("/dev/zero") << true;
    }

    void loadFailure() {
        QFETCH(QString, path);
        QFETCH(bool, openError);
        TBitmap bitmap;
        // The bitmap starts with a picture, so that the checks below can tell an untouched bitmap
        // from one that was emptied or half loaded.
        Fill(bitmap, {"ab", "cd"});
        const QImage before = bitmap.Image();
        int changes = 0;
        bitmap.OnChange = [&] { ++changes; };

        QString message;
        bool wasOpenError = false;
        // If nothing is raised the message stays empty, which matches neither expected text, so a
        // load that wrongly succeeds is caught in every row.
        try {
            bitmap.LoadFromFile(path);
        } catch (const EFOpenError& error) {
            wasOpenError = true;
            message = error.Message();
        } catch (const EInvalidGraphic& error) {
            message = error.Message();
        }

        QCOMPARE(wasOpenError, openError);
        QCOMPARE(message, openError ? QStringLiteral("ﾌｧｲﾙ %1 は開けません").arg(path)
                                    : QStringLiteral("ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です"));
        QCOMPARE(bitmap.Width(), 2);
        QCOMPARE(bitmap.Height(), 2);
        QCOMPARE(bitmap.Image(), before);
        QCOMPARE(changes, 0);
    }

    void resizeKeepsCommonPixelsAndFillsWithBrush() {
        TBitmap bitmap;
        Fill(bitmap, {"abc", "def"});
        bitmap.Canvas()->Brush.Color = ColorOf('z');

        bitmap.SetWidth(5);
        QCOMPARE(Text(bitmap.Image()), QStringList({"abczz", "defzz"}));
        bitmap.SetHeight(3);
        QCOMPARE(Text(bitmap.Image()), QStringList({"abczz", "defzz", "zzzzz"}));
        // Shrinking drops pixels from the right and the bottom; the top-left corner stays in
        // place.
        bitmap.SetWidth(2);
        bitmap.SetHeight(1);
        QCOMPARE(Text(bitmap.Image()), QStringList({"ab"}));
    }

    // The bitmap must remember its height by itself: a QImage without columns is null and reports
    // a height of 0. The old pixels are lost at width 0, so widening again fills both rows with
    // the brush colour.
    void sideOfZeroKeepsTheOtherSide() {
        TBitmap bitmap;
        Fill(bitmap, {"abc", "def"});

        bitmap.SetWidth(0);
        QCOMPARE(bitmap.Width(), 0);
        QCOMPARE(bitmap.Height(), 2);
        QVERIFY(bitmap.Empty());
        bitmap.Canvas()->Brush.Color = ColorOf('y');
        bitmap.SetWidth(2);
        QCOMPARE(Text(bitmap.Image()), QStringList({"yy", "yy"}));
    }

    void changeNotifications() {
        TBitmap bitmap;
        int changes = 0;
        bitmap.OnChange = [&] { ++changes; };

        bitmap.SetWidth(4);
        QCOMPARE(changes, 1);
        // Setting the width it already has is no change and must not notify.
        bitmap.SetWidth(4);
        QCOMPARE(changes, 1);
        bitmap.SetHeight(2);
        bitmap.Canvas()->FillRect(Rect(0, 0, 1, 1));
        // One more for the height and one for the fill.
        QCOMPARE(changes, 3);
        TBitmap other;
        bitmap.Assign(&other);
        QCOMPARE(changes, 4);
    }

    void assignCopiesThePicture() {
        TBitmap source;
        Fill(source, {"ab", "cd"});
        TBitmap copy;

        copy.Assign(&source);
        // Painting over the source after the assignment shows that the copy has pixels of its own.
        source.Canvas()->Brush.Color = ColorOf('z');
        source.Canvas()->FillRect(Rect(0, 0, 2, 2));

        QCOMPARE(Text(copy.Image()), QStringList({"ab", "cd"}));
        // Assigning null empties the bitmap and raises nothing.
        copy.Assign(nullptr);
        QCOMPARE(copy.Width(), 0);
        QCOMPARE(copy.Height(), 0);
        QVERIFY(copy.Image().isNull());
    }

    void fillRectIsClipped() {
        TBitmap bitmap;
        Fill(bitmap, {"aaaa", "aaaa", "aaaa"});
        bitmap.Canvas()->Brush.Color = ColorOf('b');
        // Of columns 2 to 8 and rows -3 to 1, only columns 2 and 3 of rows 0 and 1 lie in the
        // picture. The right and bottom edges are exclusive.
        bitmap.Canvas()->FillRect(Rect(2, -3, 9, 2));
        bitmap.Canvas()->Brush.Style = bsClear;
        // With a clear brush the fill leaves the pixels alone; otherwise the whole picture would
        // turn to 'b' here.
        bitmap.Canvas()->FillRect(Rect(0, 0, 4, 3));
        QCOMPARE(Text(bitmap.Image()), QStringList({"aabb", "aabb", "aaaa"}));
    }

    void copyRect_data() {
        QTest::addColumn<TRect>("dest");
        QTest::addColumn<TRect>("src");
        QTest::addColumn<QStringList>("expected");

        // Source "abc/def", target 5 by 3, all white.
        QTest::newRow("whole source")
            << Rect(1, 1, 4, 3) << Rect(0, 0, 3, 2) << QStringList{".....", ".abc.", ".def."};
        QTest::newRow("one cell") << Rect(0, 0, 1, 2) << Rect(1, 0, 2, 2)
                                  << QStringList{"b....", "e....", "....."};
        QTest::newRow("destination past the right and bottom edges")
            << Rect(3, 2, 6, 4) << Rect(0, 0, 3, 2) << QStringList{".....", ".....", "...ab"};
        // Clipping the destination shifts the source with it: the first row and column fall
        // outside, so 'e' lands in the corner.
        QTest::newRow("destination past the left and top edges")
            << Rect(-1, -1, 2, 1) << Rect(0, 0, 3, 2) << QStringList{"ef...", ".....", "....."};
        // Where the source has no pixels the target keeps its own. The part that exists is copied
        // at its own size and not stretched over the rest.
        QTest::newRow("source past its right and bottom edges")
            << Rect(0, 0, 3, 3) << Rect(1, 0, 4, 3) << QStringList{"bc...", "ef...", "....."};
        // The source pixel at -1 belongs to the target's first column, so 'a' lands at 1, 1 and
        // not in the corner.
        QTest::newRow("source past its left and top edges")
            << Rect(0, 0, 3, 3) << Rect(-1, -1, 2, 2) << QStringList{".....", ".ab..", ".de.."};
        QTest::newRow("source wholly outside")
            << Rect(0, 0, 2, 2) << Rect(3, 0, 5, 2) << QStringList{".....", ".....", "....."};
        QTest::newRow("empty rectangles")
            << Rect(0, 0, 0, 2) << Rect(0, 0, 0, 2) << QStringList{".....", ".....", "....."};
        // Each target pixel takes the source pixel under its centre. For x = 2 that is 2.5 * 2 / 5
        // = 1, so 'b' starts in the third column.
        QTest::newRow("differing sizes stretch")
            << Rect(0, 0, 5, 1) << Rect(0, 0, 2, 1) << QStringList{"aabbb", ".....", "....."};
    }

    void copyRect() {
        QFETCH(TRect, dest);
        QFETCH(TRect, src);
        QFETCH(QStringList, expected);
        TBitmap source;
        Fill(source, {"abc", "def"});
        TBitmap target;
        Fill(target, {".....", ".....", "....."});

        target.Canvas()->CopyRect(dest, source.Canvas(), src);

        QCOMPARE(Text(target.Image()), expected);
        QCOMPARE(Text(source.Image()), QStringList({"abc", "def"}));
    }

    void copyRectWithinOnePictureReadsTheOldPixels_data() {
        QTest::addColumn<TRect>("dest");
        QTest::addColumn<TRect>("src");
        QTest::addColumn<QStringList>("expected");
        // The lower half moved up, as a skin's background band is.
        QTest::newRow("apart") << Rect(0, 0, 2, 2) << Rect(0, 2, 2, 4)
                               << QStringList{"ef", "gh", "ef", "gh"};
        // Each target row is one below its source row. Copying in place from the top would read
        // rows already overwritten and repeat "ab" all the way down.
        QTest::newRow("overlapping")
            << Rect(0, 1, 2, 4) << Rect(0, 0, 2, 3) << QStringList{"ab", "ab", "cd", "ef"};
    }

    void copyRectWithinOnePictureReadsTheOldPixels() {
        QFETCH(TRect, dest);
        QFETCH(TRect, src);
        QFETCH(QStringList, expected);
        TBitmap bitmap;
        Fill(bitmap, {"ab", "cd", "ef", "gh"});
        bitmap.Canvas()->CopyRect(dest, bitmap.Canvas(), src);
        QCOMPARE(Text(bitmap.Image()), expected);
    }

    void drawIsUnscaledAndClipped_data() {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("inside") << 1 << 1 << QStringList{"....", ".abc", ".def"};
        // The picture is cut and not moved: its first row and column fall outside, and 'e' and 'f'
        // remain.
        QTest::newRow("past the top-left corner")
            << -1 << -1 << QStringList{"ef..", "....", "...."};
        QTest::newRow("past the bottom-right corner")
            << 2 << 2 << QStringList{"....", "....", "..ab"};
        QTest::newRow("wholly outside") << 4 << 0 << QStringList{"....", "....", "...."};
    }

    void drawIsUnscaledAndClipped() {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(QStringList, expected);
        TBitmap picture;
        Fill(picture, {"abc", "def"});
        TBitmap target;
        Fill(target, {"....", "....", "...."});

        target.Canvas()->Draw(x, y, &picture);

        QCOMPARE(Text(target.Image()), expected);
    }

    void stretchDrawNearestNeighbour_data() {
        QTest::addColumn<QStringList>("picture");
        QTest::addColumn<TRect>("rect");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("equal size is a plain copy") << QStringList{"ab", "cd"} << Rect(1, 0, 3, 2)
                                                    << QStringList{".ab....", ".cd....", "......."};
        // Three rows from two: the centres 0.5, 1.5 and 2.5 times 2 / 3 give 0.33, 1 and 1.67, so
        // the second source row is used twice.
        QTest::newRow("doubled") << QStringList{"ab", "cd"} << Rect(0, 0, 4, 3)
                                 << QStringList{"aabb...", "ccdd...", "ccdd..."};
        QTest::newRow("3 to 7 wide") << QStringList{"abc"} << Rect(0, 1, 7, 2)
                                     << QStringList{".......", "aabbbcc", "......."};
        // The centres fall at 0.67, 2 and 3.33 in the source, which picks columns 0, 2 and 3 and
        // skips 'b'.
        QTest::newRow("4 to 3 wide drops a column") << QStringList{"abcd"} << Rect(0, 0, 3, 1)
                                                    << QStringList{"acd....", ".......", "......."};
        // The single centre falls at exactly 1, which belongs to the second row.
        QTest::newRow("2 rows into 1") << QStringList{"a", "b"} << Rect(0, 0, 1, 1)
                                       << QStringList{"b......", ".......", "......."};
        // The scale comes from the full width of 8, four pixels for each letter, and clipping
        // comes after it. Fitting the picture into the four visible columns would give "aabb"
        // instead.
        QTest::newRow("past the right edge") << QStringList{"ab"} << Rect(3, 2, 11, 3)
                                             << QStringList{".......", ".......", "...aaaa"};
        QTest::newRow("width 0 draws nothing") << QStringList{"ab"} << Rect(2, 0, 2, 3)
                                               << QStringList{".......", ".......", "......."};
        QTest::newRow("height 0 draws nothing") << QStringList{"ab"} << Rect(0, 1, 3, 1)
                                                << QStringList{".......", ".......", "......."};
    }

    void stretchDrawNearestNeighbour() {
        QFETCH(QStringList, picture);
        QFETCH(TRect, rect);
        QFETCH(QStringList, expected);
        TBitmap source;
        Fill(source, picture);
        TBitmap target;
        Fill(target, {".......", ".......", "......."});

        target.Canvas()->StretchDraw(rect, &source);

        QCOMPARE(Text(target.Image()), expected);
    }

    void emptyPicturesDrawNothing() {
        TBitmap empty;
        // No columns but five rows, so a check of the height alone would take this bitmap for one
        // with pixels.
        empty.SetHeight(5);
        TBitmap target;
        Fill(target, {"..", ".."});

        target.Canvas()->Draw(0, 0, &empty);
        target.Canvas()->StretchDraw(Rect(0, 0, 2, 2), &empty);
        target.Canvas()->CopyRect(Rect(0, 0, 1, 1), empty.Canvas(), Rect(0, 0, 1, 1));
        // A null picture is accepted and draws nothing, like an empty one.
        target.Canvas()->Draw(0, 0, nullptr);

        QCOMPARE(Text(target.Image()), QStringList({"..", ".."}));
    }
};

QTEST_MAIN(TestBitmap)
#include "tst_bitmap.moc"
