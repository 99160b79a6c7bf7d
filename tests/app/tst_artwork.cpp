// The shipped artwork: 16-colour BMP resources made from the text pixel maps,
// with the sizes, colours and extents the strip's layout relies on.

#include "graphics/Bitmap.h"

#include <QFile>
#include <QtEndian>
#include <QtTest>

namespace {

// qRgb() sets the alpha to 255, as pixel() does for a picture without transparency, so whole
// values can be compared with ==.
const QRgb Blue = qRgb(0, 0, 255);
const QRgb Red = qRgb(255, 0, 0);
const QRgb White = qRgb(255, 255, 255);
const QRgb Green = qRgb(0, 255, 0);
const QRgb Yellow = qRgb(255, 255, 0);

QImage Load(const QString& path) {
    TBitmap bitmap;
    bitmap.LoadFromFile(path);
    return bitmap.Image();
}

// The smallest rectangle holding every pixel of a colour within an area.
QRect Extent(const QImage& image, QRgb color, QRect area) {
    // A null rectangle adds nothing to a union, so the first hit sets the extent. A colour that
    // does not occur leaves QRect(), which the background case uses to prove absence.
    QRect extent;
    // bottom() and right() are the last row and column inside a QRect, hence <= in both loops. The
    // area must lie within the image.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixel(x, y) == color) {
                extent |= QRect(x, y, 1, 1);
            }
        }
    }
    return extent;
}

QPointF Centre(const QImage& image, QRgb color) {
    QPointF sum;
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == color) {
                sum += QPointF(x, y);
                ++count;
            }
        }
    }
    // An absent colour gives a point outside the image instead of a division by zero.
    return count ? sum / count : QPointF(-1, -1);
}

QSet<QRgb> Colours(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            colours.insert(image.pixel(x, y));
        }
    }
    return colours;
}

} // namespace

class TestArtwork : public QObject {
    Q_OBJECT

private slots:
    void pictures_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QList<QRgb>>("colours");
        QTest::newRow("glyph strip")
            << QStringLiteral(":/artwork/glyphs.bmp") << QSize(108, 18) << QList<QRgb>{Blue, White};
        QTest::newRow("background") << QStringLiteral(":/artwork/background.bmp") << QSize(210, 18)
                                    << QList<QRgb>{Blue, Red};
        QTest::newRow("FREE over PHYSICAL") << QStringLiteral(":/artwork/freephysical.bmp")
                                            << QSize(38, 14) << QList<QRgb>{Blue, Red};
        QTest::newRow("icon") << QStringLiteral(":/artwork/icon.bmp") << QSize(32, 32)
                              << QList<QRgb>{Blue, Green, Yellow, Red};
    }

    // 4 bits a pixel with the standard palette, where entry 9 is pure red,
    // 12 pure blue and 15 white; blue ground; only the colours named.
    void pictures() {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        QFETCH(QList<QRgb>, colours);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
        // Read from the raw header, since a loaded picture need not keep the file's depth: offset
        // 28 holds the bit count and 46 the number of palette entries in use.
        QCOMPARE(qFromLittleEndian<quint16>(data + 28), quint16(4));
        QCOMPARE(qFromLittleEndian<quint32>(data + 46), quint32(16));
        // The palette follows a 14-byte and a 40-byte header, so it starts at 54, and entry 9 at
        // 54 + 36 = 90. BMP stores an entry as blue, green, red and a spare byte, hence the
        // reversed indices.
        const auto entry = [&](int i) {
            const uchar* quad = data + 54 + 4 * i;
            return qRgb(quad[2], quad[1], quad[0]);
        };
        QCOMPARE(entry(9), Red);
        QCOMPARE(entry(12), Blue);
        QCOMPARE(entry(15), White);

        const QImage image = Load(path);
        QCOMPARE(image.size(), size);
        QCOMPARE(image.pixel(0, 0), Blue);
        // Comparing sets fails on a missing colour as well as on an extra one, and makes the order
        // in the table irrelevant.
        QCOMPARE(Colours(image), QSet<QRgb>(colours.begin(), colours.end()));
    }

    void backgroundCaptions_data() {
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
        QTest::newRow("CPU over USAGE") << 2 << 25;
        QTest::newRow("FREE over PHYSICAL") << 65 << 102;
    }

    // Each caption spans exactly its columns, in rows 2-7 and 10-15.
    void backgroundCaptions() {
        QFETCH(int, left);
        QFETCH(int, right);
        const QImage image = Load(QStringLiteral(":/artwork/background.bmp"));
        const QRect columns(QPoint(left, 0), QPoint(right, 17));

        // The picture is split at row 9: the upper word is sought in rows 0 to 8, the lower in
        // rows 9 to 17.
        const QRect upper = Extent(image, Red, columns & QRect(0, 0, 210, 9));
        const QRect lower = Extent(image, Red, columns & QRect(0, 9, 210, 9));
        QCOMPARE(upper.top(), 2);
        QCOMPARE(upper.bottom(), 7);
        // The lower word must reach both edge columns of its caption; the upper one may be
        // narrower, as long as it stays between them.
        QCOMPARE(lower, QRect(QPoint(left, 10), QPoint(right, 15)));
        QVERIFY(upper.left() >= left && upper.right() <= right);
    }

    void backgroundIsBlueOutsideTheCaptions() {
        const QImage image = Load(QStringLiteral(":/artwork/background.bmp"));
        const QRect all(0, 0, 210, 18);
        QCOMPARE(Extent(image, Red, all), QRect(QPoint(2, 2), QPoint(102, 15)));
        // Columns 26 to 64 separate the captions and rows 8 and 9 separate their words. With the
        // outer extent above, that confines red to the four words' blocks.
        QCOMPARE(Extent(image, Red, QRect(QPoint(26, 0), QPoint(64, 17))), QRect());
        QCOMPARE(Extent(image, Red, QRect(QPoint(0, 8), QPoint(209, 9))), QRect());
    }

    void freePhysicalIsTheBackgroundsSecondCaption() {
        const QImage words = Load(QStringLiteral(":/artwork/freephysical.bmp"));
        const QImage background = Load(QStringLiteral(":/artwork/background.bmp"));
        // 38 columns from 65 reach 102 and 14 rows from 2 reach 15, the whole of the second
        // caption.
        QCOMPARE(words, background.copy(65, 2, 38, 14));
    }

    void glyphs_data() {
        QTest::addColumn<int>("cell");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("bottom");
        for (int digit = 0; digit <= 9; ++digit) {
            QTest::addRow("%d", digit) << digit << 5 << 13;
        }
        QTest::newRow("comma") << 10 << 12 << 15;
        QTest::newRow("period") << 11 << 12 << 13;
    }

    // White strokes only within their rows and never across a cell's border
    // columns, so neighbouring glyphs never touch.
    void glyphs() {
        QFETCH(int, cell);
        QFETCH(int, top);
        QFETCH(int, bottom);
        const QImage image = Load(QStringLiteral(":/artwork/glyphs.bmp"));

        // Cell 10, the comma, covers columns 90 to 98, so its strokes must stay within 91 to 97. A
        // cell without white would give a null rectangle, whose top of 0 fails the first check.
        const QRect extent = Extent(image, White, QRect(9 * cell, 0, 9, 18));

        QCOMPARE(extent.top(), top);
        QCOMPARE(extent.bottom(), bottom);
        QVERIFY(extent.left() > 9 * cell);
        QVERIFY(extent.right() < 9 * cell + 8);
    }

    void iconIsAPercentSign() {
        const QImage image = Load(QStringLiteral(":/artwork/icon.bmp"));
        const QPointF upperRing = Centre(image, Green);
        const QPointF slash = Centre(image, Yellow);
        const QPointF lowerRing = Centre(image, Red);
        QVERIFY(upperRing.x() < 14 && upperRing.y() < 14);
        QVERIFY(lowerRing.x() > 18 && lowerRing.y() > 18);
        // 15.5 is the middle of columns and rows 0 to 31, so the slash must be balanced about the
        // icon's centre.
        QVERIFY(qAbs(slash.x() - 15.5) < 2 && qAbs(slash.y() - 15.5) < 2);
        // Rings: their centres are holes of the ground colour.
        QCOMPARE(image.pixel(upperRing.toPoint()), Blue);
        QCOMPARE(image.pixel(lowerRing.toPoint()), Blue);
    }
};

QTEST_MAIN(TestArtwork)
#include "tst_artwork.moc"
