// TBitmapLabel: construction, setters and their repaint requests, the glyph
// cell rule, and painting compared pixel by pixel.
//
// The glyph strip of most cases is synthetic: 108 by 18 pixels, every pixel a
// colour of its own, so a glyph cut from the wrong place, landing in the wrong
// place or scaled the wrong way shows at once. The label sits at (2, 3) on a
// parent that paints magenta and gives its children blue as their colour.

#include "BMPLabel.h"
#include "forms/Application.h"
#include "graphics/Canvas.h"
#include "support/Backdrop.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

const QRgb BackdropColour = Backdrop::Magenta;
const QRgb Blue = Backdrop::Blue;
const QSize ParentSize(120, 50);
// Neither zero nor equal in x and y, so mixing up parent and label coordinates, or the two axes,
// moves pixels and shows in Mismatch().
const QPoint Origin(2, 3);
// A character's index is the number of its cell in the strip: with cells 9 wide, '3' starts at
// column 27, ',' at 90 and '.' at 99.
const QString Digits = QStringLiteral("0123456789,.");

// Over the 108 by 18 strip red runs from 100 to 207 and green from 50 to 186. Neither passes 255,
// so no two pixels share a value; a larger strip would need another formula.
QRgb StripPixel(int x, int y) {
    return qRgb(100 + x, 50 + 8 * y, 77);
}

// Records each repaint request, and whether csOpaque was in the style then.
class ProbeLabel : public TBitmapLabel {
public:
    using TBitmapLabel::TBitmapLabel;

    // In call order. Setup makes requests too, so a case clears the list just before the change it
    // measures.
    QStringList requests;

    void Invalidate() override {
        // The flag has to be read during the call: a stretch-mode change is expected to clear
        // csOpaque just for its request, and after the setter returns the flag is set again.
        requests << (ControlStyle().testFlag(csOpaque) ? QStringLiteral("plain")
                                                       : QStringLiteral("erase"));
        TBitmapLabel::Invalidate();
    }
};

// One paint of the parent, and with it of the label. Qt renders the parent
// beneath its children here, so the magenta shows wherever the label did not
// paint.
QImage Shot(QWidget& parent) {
    // grab() works on a parent that was never shown, so most paint cases need no window. RGB32
    // makes every alpha 255, which lets pixels be compared with qRgb() values directly.
    return parent.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The off-screen row a paint builds: Color everywhere, then each glyph cell
// copied from the strip (sources: the left edges of the cells), as far as it
// falls inside the size the row was cut to.
QImage Row(const QList<int>& sources, int cellWidth, QSize cutTo) {
    QImage row(int(sources.size()) * cellWidth, 18, QImage::Format_RGB32);
    row.fill(Blue);
    for (int i = 0; i < sources.size(); ++i) {
        for (int dx = 0; dx < cellWidth; ++dx) {
            for (int y = 0; y < 18; ++y) {
                const int x = i * cellWidth + dx;
                // Pixels outside the cut keep the blue fill. With four cells of 9 and a cut 27
                // wide, the fourth cell, columns 27 to 35, stays blue.
                if (x < cutTo.width() && y < cutTo.height()) {
                    row.setPixel(x, y, StripPixel(sources[i] + dx, y));
                }
            }
        }
    }
    return row;
}

// Nearest neighbour: each target pixel shows the source pixel under its centre.
QImage Stretched(const QImage& row, QSize size) {
    QImage out(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // This is (x + 1/2) * width / target width in whole numbers, rounded down. From 27 to
            // 20 columns, target 1 shows source 3 * 27 / 40 = 2. With equal sizes it gives x
            // itself, so an unscaled picture passes through unchanged.
            out.setPixel(x, y,
                         row.pixel((2 * x + 1) * row.width() / (2 * size.width()),
                                   (2 * y + 1) * row.height() / (2 * size.height())));
        }
    }
    return out;
}

// Compares a shot with what a paint must leave: the drawn picture in the
// destination rectangle, as far as it lies within the label's bounds at the
// start of the paint, and the parent's magenta everywhere else.
QString Mismatch(const QImage& shot, QRect bounds, QRect dest, const QImage& drawn) {
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            // Three origins meet here: the shot and bounds count from the parent's corner, dest
            // from the label's, and drawn from the corner of dest. With the label at (2, 3), shot
            // pixel (11, 3) is label pixel (9, 0), the start of the second cell.
            const QPoint local = QPoint(x, y) - bounds.topLeft();
            QRgb expected = BackdropColour;
            if (bounds.contains(x, y) && dest.contains(local)) {
                expected = drawn.pixel(local - dest.topLeft());
            }
            if (shot.pixel(x, y) != expected) {
                return QStringLiteral("pixel (%1, %2): %3 where %4 was expected")
                    .arg(x)
                    .arg(y)
                    .arg(shot.pixel(x, y), 8, 16, QLatin1Char('0'))
                    .arg(expected, 8, 16, QLatin1Char('0'));
            }
        }
    }
    // An empty text means that every pixel matched, so the cases check isEmpty() and otherwise
    // print the text.
    return {};
}

} // namespace

class TestBitmapLabel : public QObject {
    Q_OBJECT

private:
    // Members are destroyed in reverse order, so the application declared first outlives the strip
    // and the directory.
    std::unique_ptr<TApplication> application;
    QTemporaryDir dir;
    // Filled once in initTestCase() and shared by the cases. A case that needs another picture
    // builds its own, so that this one stays as loaded.
    TBitmap strip;

    QString SavedPicture(const QString& name, const QImage& image) {
        const QString path = dir.filePath(name);
        // BMP keeps the colours exactly, which the pixel comparisons depend on. A failed save ends
        // the run with qFatal(), since QVERIFY cannot be used in a function that returns a value.
        if (!image.save(path, "BMP")) {
            qFatal("cannot write %s", qPrintable(path));
        }
        return path;
    }

    // A label on its parent, with the synthetic strip as its picture.
    void Place(TBitmapLabel& label, const QString& bitmapString, QSize size) {
        // The strip comes first, so the cell is settled when the string arrives: 108 / 12 = 9 wide
        // and 18 high for Digits. Cases that need another AutoSize, stretch mode or alignment set
        // it after this.
        label.SetBaseBitmap(&strip);
        label.SetBitmapString(bitmapString);
        label.SetBounds(Origin.x(), Origin.y(), size.width(), size.height());
    }

private slots:
    void initTestCase() {
        application = std::make_unique<TApplication>();
        QImage image(108, 18, QImage::Format_RGB32);
        for (int y = 0; y < 18; ++y) {
            for (int x = 0; x < 108; ++x) {
                image.setPixel(x, y, StripPixel(x, y));
            }
        }
        strip.LoadFromFile(SavedPicture(QStringLiteral("strip.bmp"), image));
    }

    // Set again before each case, because Qt drops the pattern when a test function ends. The
    // pattern matches any text, so even a warning from an out-of-range pixel() fails the case.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

    void construction() {
        Backdrop parent(ParentSize);
        TBitmapLabel label(&parent);

        QCOMPARE(label.Width(), 100);
        QCOMPARE(label.Height(), 20);
        QVERIFY(label.ControlStyle().testFlag(csOpaque));
        QVERIFY(label.testAttribute(Qt::WA_OpaquePaintEvent));
        QCOMPARE(label.AutoSize(), true);
        QCOMPARE(label.StretchMode(), TStretchMode());
        QCOMPARE(label.Caption(), QString());
        QCOMPARE(label.BitmapString(), QString());
        // The bitmap object exists from the start and is merely empty, which lets a caller load a
        // picture straight into it.
        QVERIFY(label.BaseBitmap() != nullptr);
        QVERIFY(label.BaseBitmap()->Empty());
        QCOMPARE(label.GlyphWidth(), 0);
        QCOMPARE(label.GlyphHeight(), 0);
        // The label was given no colour of its own; this one comes from the parent.
        QCOMPARE(label.Color(), QColor(Blue));
        QCOMPARE(label.Align(), alNone);
    }

    void settersRequestRepaintsOnlyOnChange_data() {
        QTest::addColumn<QString>("property");
        QTest::addColumn<bool>("change");
        QTest::addColumn<QStringList>("requests");
        const QStringList none;
        const QStringList plain{QStringLiteral("plain")};
        const QStringList erase{QStringLiteral("erase")};
        for (const QString& property : {QStringLiteral("AutoSize"), QStringLiteral("BaseBitmap"),
                                        QStringLiteral("BitmapString"), QStringLiteral("Caption"),
                                        QStringLiteral("StretchMode")}) {
            // Only StretchMode has the parent paint beneath. A new mode can shrink the picture
            // while the label keeps its size: on 100 by 36, '123' goes from 100 by 36 with both
            // flags to 27 by 18 with none, and the rest must be cleared.
            const QStringList expected = property == QStringLiteral("StretchMode") ? erase : plain;
            QTest::addRow("%s unchanged", qPrintable(property)) << property << false << none;
            QTest::addRow("%s changed", qPrintable(property)) << property << true << expected;
        }
    }

    void settersRequestRepaintsOnlyOnChange() {
        QFETCH(QString, property);
        QFETCH(bool, change);
        QFETCH(QStringList, requests);
        ProbeLabel label;
        label.SetBitmapString(Digits);
        label.SetCaption(QStringLiteral("12"));
        label.requests.clear();

        if (property == QStringLiteral("AutoSize")) {
            // AutoSize starts as true, so false is the change and true the repeat.
            label.SetAutoSize(!change);
        } else if (property == QStringLiteral("BaseBitmap")) {
            // Its own object is the unchanged value: not even copied.
            label.SetBaseBitmap(change ? &strip : label.BaseBitmap());
        } else if (property == QStringLiteral("BitmapString")) {
            label.SetBitmapString(change ? QStringLiteral("0123") : Digits);
        } else if (property == QStringLiteral("Caption")) {
            // The new caption has one character more. A change that keeps the drawn width is
            // another matter: it may be drawn without any request, as
            // sameWidthChangeIsDrawnAtOnce() expects.
            label.SetCaption(change ? QStringLiteral("1,2") : QStringLiteral("12"));
        } else {
            label.SetStretchMode(change ? TStretchMode(smHorizontal) : TStretchMode());
        }

        QCOMPARE(label.requests, requests);
        QVERIFY(label.ControlStyle().testFlag(csOpaque));
    }

    void autoSizeAndStretchModeClearEachOther_data() {
        QTest::addColumn<bool>("autoSize");
        QTest::addColumn<int>("stretch");
        QTest::addColumn<bool>("setAutoSize"); // else set StretchMode
        // Read as a bool when AutoSize is set and as stretch flags when StretchMode is set. The
        // flags travel as int in this table.
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("autoSizeAfter");
        QTest::addColumn<int>("stretchAfter");
        QTest::addColumn<QStringList>("requests");
        // Two properties change here, yet just one request is expected, and a plain one: clearing
        // StretchMode on the way must not ask for a repaint of its own.
        QTest::newRow("AutoSize on clears StretchMode")
            << false << int(smHorizontal) << true << 1 << true << 0 << QStringList{"plain"};
        QTest::newRow("AutoSize off keeps StretchMode")
            << true << 0 << true << 0 << false << 0 << QStringList{"plain"};
        QTest::newRow("StretchMode set clears AutoSize")
            << true << 0 << false << int(smVertical) << false << int(smVertical)
            << QStringList{"erase"};
        // The exclusion works one way: emptying StretchMode does not turn AutoSize back on.
        QTest::newRow("StretchMode emptied keeps AutoSize off")
            << false << int(smVertical) << false << 0 << false << 0 << QStringList{"erase"};
    }

    void autoSizeAndStretchModeClearEachOther() {
        QFETCH(bool, autoSize);
        QFETCH(int, stretch);
        QFETCH(bool, setAutoSize);
        QFETCH(int, value);
        QFETCH(bool, autoSizeAfter);
        QFETCH(int, stretchAfter);
        QFETCH(QStringList, requests);
        ProbeLabel label;
        // No row starts with AutoSize on and a stretch mode set, as the two exclude each other, so
        // the second call leaves intact what the first set up.
        label.SetStretchMode(TStretchMode::fromInt(stretch));
        label.SetAutoSize(autoSize);
        label.requests.clear();

        if (setAutoSize) {
            label.SetAutoSize(value != 0);
        } else {
            label.SetStretchMode(TStretchMode::fromInt(value));
        }

        QCOMPARE(label.AutoSize(), autoSizeAfter);
        QCOMPARE(label.StretchMode().toInt(), stretchAfter);
        QCOMPARE(label.requests, requests);
    }

    // Through Qt's own repaints: only the stretch-mode change has the parent
    // paint beneath the label.
    void onlyTheStretchModeChangeErasesTheBackground() {
        Backdrop parent(ParentSize);
        TBitmapLabel label(&parent);
        // Three cells of 9 fill the 27 columns exactly, and the captions below are three
        // characters long too. AutoSize therefore never resizes the label, which could make the
        // parent paint for a reason that has nothing to do with erasing.
        Place(label, Digits, QSize(27, 18));
        label.SetCaption(QStringLiteral("123"));
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        // Showing the window paints the parent as well; that has to be over before erased() starts
        // to record.
        Settle();

        // Empties the parent's record, makes one change, lets the repaints run and tells whether
        // the parent painted anywhere under the label.
        const auto erased = [&](auto&& change) {
            parent.painted = QRegion();
            change();
            Settle();
            return parent.painted.intersects(label.geometry());
        };
        QCOMPARE(erased([&] { label.SetCaption(QStringLiteral("456")); }), false);
        QCOMPARE(erased([&] { label.SetBitmapString(QStringLiteral("0123456789.,")); }), false);
        QCOMPARE(erased([&] { label.SetAutoSize(false); }), false);
        // The row is already 18 high, so stretching it to the label's height alters no pixel; the
        // parent paints because of the request alone.
        QCOMPARE(erased([&] { label.SetStretchMode(smVertical); }), true);
        // One more plain change shows that the label went back to painting without its parent.
        QCOMPARE(erased([&] { label.SetCaption(QStringLiteral("789")); }), false);
    }

    void glyphMetrics_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QString>("bitmapString");
        QTest::addColumn<QSize>("cell");
        QTest::newRow("108 / 12") << QSize(108, 18) << Digits << QSize(9, 18);
        // 12 cells of 8 use 96 columns; the last 4 belong to no glyph.
        QTest::newRow("100 / 12 drops the remainder") << QSize(100, 18) << Digits << QSize(8, 18);
        QTest::newRow("'00' on 20 by 10") << QSize(20, 10) << QStringLiteral("00") << QSize(10, 10);
        QTest::newRow("210 / 12") << QSize(210, 36) << Digits << QSize(17, 36);
        QTest::newRow("no picture") << QSize(0, 0) << Digits << QSize(0, 0);
        // 'é' is two bytes of UTF-8, so the text is 13 long.
        QTest::newRow("length in bytes")
            << QSize(108, 18) << QStringLiteral("0123456789,é") << QSize(8, 18);
    }

    void glyphMetrics() {
        QFETCH(QSize, picture);
        QFETCH(QString, bitmapString);
        QFETCH(QSize, cell);
        TBitmap bitmap;
        // Only the size matters here, so the picture is never filled.
        bitmap.SetWidth(picture.width());
        bitmap.SetHeight(picture.height());
        TBitmapLabel label;

        label.SetBaseBitmap(picture.isEmpty() ? nullptr : &bitmap);
        // Without a BitmapString there is no length to divide by, so a picture alone leaves the
        // cell at zero.
        QCOMPARE(QSize(label.GlyphWidth(), label.GlyphHeight()), QSize(0, 0));
        label.SetBitmapString(bitmapString);

        QCOMPARE(QSize(label.GlyphWidth(), label.GlyphHeight()), cell);
    }

    void cellSurvivesAnEmptyBitmapStringAndAnEmptiedPicture() {
        TBitmapLabel label;
        label.SetBaseBitmap(&strip);
        label.SetBitmapString(Digits);

        // An empty string leaves the cell as it was, and so does removing the picture while the
        // string is empty. The next string that is not empty works the cell out afresh, and with
        // no picture left that is 0 / 12 = 0.
        label.SetBitmapString(QString());
        QCOMPARE(QSize(label.GlyphWidth(), label.GlyphHeight()), QSize(9, 18));
        label.SetBaseBitmap(nullptr);
        QVERIFY(label.BaseBitmap()->Empty());
        QCOMPARE(QSize(label.GlyphWidth(), label.GlyphHeight()), QSize(9, 18));
        label.SetBitmapString(Digits);
        QCOMPARE(QSize(label.GlyphWidth(), label.GlyphHeight()), QSize(0, 0));
    }

    // A skin is loaded straight into the label's bitmap and keeps the cell;
    // the same picture through the property gives a cell of its own.
    void inPlaceLoadKeepsTheCell() {
        // Twelve cells of this size would be 17 by 36, unlike the strip's 9 by 18 in both
        // directions, so a cell worked out again cannot be missed.
        QImage skin(210, 36, QImage::Format_RGB32);
        skin.fill(qRgb(1, 2, 3));
        const QString path = SavedPicture(QStringLiteral("skin.bmp"), skin);
        ProbeLabel label;
        RestoreBitmapLabel(&label, QStringLiteral(":/artwork/glyphs.bmp"), Digits,
                           QStringLiteral("123"));
        label.requests.clear();

        TBitmap* own = label.BaseBitmap();
        // This goes past the property, so the label neither works out a new cell nor asks for a
        // repaint. Code that loads a skin this way has to request the repaint itself.
        own->LoadFromFile(path);
        QCOMPARE(label.BaseBitmap(), own);
        QCOMPARE(own->Width(), 210);
        QCOMPARE(QSize(label.GlyphWidth(), label.GlyphHeight()), QSize(9, 18));
        QCOMPARE(label.requests, QStringList());

        TBitmap picture;
        picture.LoadFromFile(path);
        // The setter divides anew: 210 / 12 = 17, with 6 columns left over.
        label.SetBaseBitmap(&picture);
        QCOMPARE(QSize(label.GlyphWidth(), label.GlyphHeight()), QSize(17, 36));
    }

    void restoredFromTheShippedStrip() {
        Backdrop parent(ParentSize);
        TBitmapLabel label(&parent);
        label.SetBounds(Origin.x(), Origin.y(), 27, 18);

        RestoreBitmapLabel(&label, QStringLiteral(":/artwork/glyphs.bmp"), Digits,
                           QStringLiteral("904"));

        QCOMPARE(label.BitmapString(), Digits);
        QCOMPARE(label.Caption(), QStringLiteral("904"));
        QCOMPARE(label.BaseBitmap()->Width(), 108);
        QCOMPARE(QSize(label.GlyphWidth(), label.GlyphHeight()), QSize(9, 18));
        // The expected picture is cut from the bitmap the label holds, so the case checks which
        // cells are used and not how the glyphs look: '9' at 81, '0' at 0 and '4' at 36.
        const QImage glyphs = label.BaseBitmap()->Image();
        QImage drawn(27, 18, QImage::Format_RGB32);
        QPainter painter(&drawn);
        painter.drawImage(0, 0, glyphs, 81, 0, 9, 18);
        painter.drawImage(9, 0, glyphs, 0, 0, 9, 18);
        painter.drawImage(18, 0, glyphs, 36, 0, 9, 18);
        // The painter lives on to the end of the function, so it is ended by hand before the image
        // is read.
        painter.end();
        const QString mismatch =
            Mismatch(Shot(parent), QRect(Origin, QSize(27, 18)), QRect(0, 0, 27, 18), drawn);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }

    void paint_data() {
        QTest::addColumn<QString>("bitmapString");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("autoSize");
        QTest::addColumn<int>("stretch");
        QTest::addColumn<int>("align");
        QTest::addColumn<QSize>("size");      // the label's size before the paint
        QTest::addColumn<QSize>("cutTo");     // its size once the minimum is ensured
        QTest::addColumn<QSize>("sizeAfter"); // and after the paint
        // 108 divided by the length of BitmapString in bytes: 9 for 12 bytes, 54 for 2 and 8 for
        // 13.
        QTest::addColumn<int>("cellWidth");
        // The byte's index times cellWidth. For 'é1' in the 13-byte string the indices are 11, 12
        // and 1, which gives 88, 96 and 8.
        QTest::addColumn<QList<int>>("sources"); // left edges of the cells drawn
        QTest::addColumn<QRect>("dest");

        const QList<int> one23{9, 18, 27};
        QTest::newRow("'12,345' on 54 by 18")
            << Digits << QStringLiteral("12,345") << true << 0 << int(alNone) << QSize(54, 18)
            << QSize(54, 18) << QSize(54, 18) << 9 << QList<int>{9, 18, 90, 27, 36, 45}
            << QRect(0, 0, 54, 18);
        // A character without a cell leaves no gap: two cells make 18 columns, and AutoSize
        // shrinks the label from 54 to that.
        QTest::newRow("'1-2' skips the '-'")
            << Digits << QStringLiteral("1-2") << true << 0 << int(alNone) << QSize(54, 18)
            << QSize(54, 18) << QSize(18, 18) << 9 << QList<int>{9, 18} << QRect(0, 0, 18, 18);
        // An empty caption is sized by a rule of its own and ends at 5 by 20, while a caption
        // without a single known character, in the next row, ends at 0 by 18. Neither draws
        // anything.
        QTest::newRow("empty caption")
            << Digits << QString() << true << 0 << int(alNone) << QSize(27, 18) << QSize(27, 18)
            << QSize(5, 20) << 9 << QList<int>{} << QRect(0, 0, 0, 18);
        QTest::newRow("'cannot read'")
            << Digits << QStringLiteral("cannot read") << true << 0 << int(alNone) << QSize(27, 18)
            << QSize(27, 18) << QSize(0, 18) << 9 << QList<int>{} << QRect(0, 0, 0, 18);
        QTest::newRow("'123' on 100 by 36, []")
            << Digits << QStringLiteral("123") << false << 0 << int(alNone) << QSize(100, 36)
            << QSize(100, 36) << QSize(100, 36) << 9 << one23 << QRect(0, 0, 27, 18);
        QTest::newRow("'123' on 100 by 36, [smVertical]")
            << Digits << QStringLiteral("123") << false << int(smVertical) << int(alNone)
            << QSize(100, 36) << QSize(100, 36) << QSize(100, 36) << 9 << one23
            << QRect(0, 0, 27, 36);
        QTest::newRow("'123' on 100 by 36, [smHorizontal]")
            << Digits << QStringLiteral("123") << false << int(smHorizontal) << int(alNone)
            << QSize(100, 36) << QSize(100, 36) << QSize(100, 36) << 9 << one23
            << QRect(0, 0, 100, 18);
        QTest::newRow("'123' on 100 by 36, both")
            << Digits << QStringLiteral("123") << false << int(smHorizontal | smVertical)
            << int(alNone) << QSize(100, 36) << QSize(100, 36) << QSize(100, 36) << 9 << one23
            << QRect(0, 0, 100, 36);
        // The row is built 27 by 18 but filled only as far as 20 by 10, and then shrunk as a
        // whole. Target column 15 shows source column 31 * 27 / 40 = 20, so from there on the
        // picture is blue.
        QTest::newRow("'123' on 20 by 10, both: cut, then shrunk")
            << Digits << QStringLiteral("123") << false << int(smHorizontal | smVertical)
            << int(alNone) << QSize(20, 10) << QSize(20, 10) << QSize(20, 10) << 9 << one23
            << QRect(0, 0, 20, 10);
        // The picture is 9 by 18, but the paint started on a label of 3 by 3, so no more than
        // those nine pixels can show.
        QTest::newRow("3 by 3 becomes 5 by 10")
            << Digits << QStringLiteral("1") << false << 0 << int(alNone) << QSize(3, 3)
            << QSize(5, 10) << QSize(5, 10) << 9 << QList<int>{9} << QRect(0, 0, 9, 18);
        QTest::newRow("3 by 3 becomes 5 by 10, then its row's size")
            << Digits << QStringLiteral("1") << true << 0 << int(alNone) << QSize(3, 3)
            << QSize(5, 10) << QSize(9, 18) << 9 << QList<int>{9} << QRect(0, 0, 9, 18);
        // A small width alone does not bring in the minimum; here the height of 30 is well above
        // 10.
        QTest::newRow("3 by 30 keeps its size")
            << Digits << QStringLiteral("1") << false << 0 << int(alNone) << QSize(3, 30)
            << QSize(3, 30) << QSize(3, 30) << 9 << QList<int>{9} << QRect(0, 0, 9, 18);
        // AutoSize is on and the row is 27 by 18, yet the aligned label must stay at 60 by 20.
        QTest::newRow("aligned to the top: no sizing")
            << Digits << QStringLiteral("123") << true << 0 << int(alTop) << QSize(60, 20)
            << QSize(60, 20) << QSize(60, 20) << 9 << one23 << QRect(0, 0, 27, 18);
        QTest::newRow("a character twice in BitmapString: its first cell")
            << QStringLiteral("00") << QStringLiteral("0") << true << 0 << int(alNone)
            << QSize(54, 18) << QSize(54, 18) << QSize(54, 18) << 54 << QList<int>{0}
            << QRect(0, 0, 54, 18);
        // 'é' is C3 A9 in UTF-8: the 12th and 13th bytes of the BitmapString.
        QTest::newRow("multi-byte characters, byte by byte")
            << QStringLiteral("0123456789,é") << QStringLiteral("é1") << true << 0 << int(alNone)
            << QSize(24, 18) << QSize(24, 18) << QSize(24, 18) << 8 << QList<int>{88, 96, 8}
            << QRect(0, 0, 24, 18);
    }

    void paint() {
        QFETCH(QString, bitmapString);
        QFETCH(QString, caption);
        QFETCH(bool, autoSize);
        QFETCH(int, stretch);
        QFETCH(int, align);
        QFETCH(QSize, size);
        QFETCH(QSize, cutTo);
        QFETCH(QSize, sizeAfter);
        QFETCH(int, cellWidth);
        QFETCH(QList<int>, sources);
        QFETCH(QRect, dest);
        Backdrop parent(ParentSize);
        TBitmapLabel label(&parent);
        Place(label, bitmapString, size);
        label.SetCaption(caption);
        label.SetAutoSize(autoSize);
        label.SetStretchMode(TStretchMode::fromInt(stretch));
        label.SetAlign(TAlign(align));

        const QImage shot = Shot(parent);

        // The paint itself resizes the label, so the size can be checked only after the shot.
        QCOMPARE(label.size(), sizeAfter);
        const QImage drawn = Stretched(Row(sources, cellWidth, cutTo), dest.size());
        // The bounds are those from before the paint, not sizeAfter: a label that grows while
        // painting is still clipped to its old area.
        const QString mismatch = Mismatch(shot, QRect(Origin, size), dest, drawn);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }

    // The fourth glyph is cut off by the old size and the label grows; the
    // next paint finds the new size and draws all four.
    void growsOverTwoPaints() {
        Backdrop parent(ParentSize);
        TBitmapLabel label(&parent);
        // The label has room for three cells while '1234' needs 4 * 9 = 36 columns.
        Place(label, Digits, QSize(27, 18));
        label.SetCaption(QStringLiteral("1234"));
        const QList<int> sources{9, 18, 27, 36};

        QString mismatch = Mismatch(Shot(parent), QRect(Origin, QSize(27, 18)), QRect(0, 0, 27, 18),
                                    Row(sources, 9, QSize(27, 18)));
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        QCOMPARE(label.size(), QSize(36, 18));

        mismatch = Mismatch(Shot(parent), QRect(Origin, QSize(36, 18)), QRect(0, 0, 36, 18),
                            Row(sources, 9, QSize(36, 18)));
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        QCOMPARE(label.size(), QSize(36, 18));
    }

    // The same growth through Qt's own repaints of a window on the screen.
    void followsItsCaptionOnScreen() {
        Backdrop parent(ParentSize);
        TBitmapLabel label(&parent);
        Place(label, Digits, QSize(27, 18));
        label.SetCaption(QStringLiteral("123"));
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        Settle();

        // Five characters need 45 columns, and the two of the next caption 18, so the label is
        // seen to grow and then to shrink without a grab() to force the paint.
        label.SetCaption(QStringLiteral("1,234"));
        Settle();
        QCOMPARE(label.size(), QSize(45, 18));
        label.SetCaption(QStringLiteral("56"));
        Settle();
        QCOMPARE(label.size(), QSize(18, 18));
    }

    // A figure that changes digits but keeps its width is drawn on the spot,
    // only in the cells that changed; what the screen shows is what a full
    // paint draws. Any other change waits for Qt's repaint.
    void sameWidthChangeIsDrawnAtOnce() {
        Backdrop parent(kParentSize);
        ProbeLabel label(&parent);
        Place(label, kDigits, QSize(27, 18));
        label.SetCaption(QStringLiteral("123"));
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        Settle();
        // Reads what the window already shows. Shot() would paint everything again and so hide
        // whether the setter had drawn the change.
        const auto screen = [&parent] {
            return parent.screen()
                ->grabWindow(parent.winId())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        };
        label.requests.clear();
        parent.painted = QRegion();

        // 'x' has no cell, so three cells are drawn as before, and only the middle one differs:
        // '5' from column 45 in place of '2'.
        label.SetCaption(QStringLiteral("1x53"));
        QVERIFY(label.requests.isEmpty());
        // The screen is read before Settle(), so that a repaint still waiting cannot be what put
        // the new digit there.
        QString mismatch = Mismatch(screen(), QRect(kOrigin, QSize(27, 18)), QRect(0, 0, 27, 18),
                                    Row({9, 45, 27}, 9, QSize(27, 18)));
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        Settle();
        QVERIFY(parent.painted.isEmpty());
        // A later full repaint draws the same.
        mismatch = Mismatch(Shot(parent), QRect(kOrigin, QSize(27, 18)), QRect(0, 0, 27, 18),
                            Row({9, 45, 27}, 9, QSize(27, 18)));
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));

        // A fourth cell changes the width, so this caption takes the ordinary way: one plain
        // request, and a label 36 wide once the repaint has run.
        label.SetCaption(QStringLiteral("1534"));
        QCOMPARE(label.requests, QStringList{QStringLiteral("plain")});
        Settle();
        QCOMPARE(label.size(), QSize(36, 18));
    }

    void emptyBitmapStringShowsTheColour() {
        Backdrop parent(ParentSize);
        TBitmapLabel label(&parent);
        Place(label, Digits, QSize(30, 20));
        // Place() has already given a cell of 9 by 18, which an emptied string keeps. The label
        // must still draw no glyph: it fills itself with its colour and keeps 30 by 20 although
        // AutoSize is on.
        label.SetBitmapString(QString());
        label.SetCaption(QStringLiteral("12"));

        const QImage shot = Shot(parent);

        QCOMPARE(label.size(), QSize(30, 20));
        QImage colour(30, 20, QImage::Format_RGB32);
        colour.fill(Blue);
        const QString mismatch =
            Mismatch(shot, QRect(Origin, QSize(30, 20)), QRect(0, 0, 30, 20), colour);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }

    void cellOfZeroDrawsNothingAndShrinksToNothing() {
        Backdrop parent(ParentSize);
        TBitmapLabel label(&parent);
        // No picture is set, so the cell is 0 / 12 = 0 wide. Both characters are found, but two
        // cells of no width make a row of no size, and AutoSize takes the label down to it.
        label.SetBitmapString(Digits);
        label.SetBounds(Origin.x(), Origin.y(), 27, 18);
        label.SetCaption(QStringLiteral("12"));

        const QImage shot = Shot(parent);

        QCOMPARE(label.size(), QSize(0, 0));
        // An empty destination contains no point, so magenta is expected everywhere and the null
        // image is never read.
        const QString mismatch = Mismatch(shot, QRect(Origin, QSize(27, 18)), QRect(), QImage());
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }
};

QTEST_MAIN(TestBitmapLabel)
#include "tst_bmplabel.moc"
