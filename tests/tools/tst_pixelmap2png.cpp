// SPDX-License-Identifier: MIT
// The icon tool: of the maps it is given, the one whose whole multiple covers
// most of the square (the larger map on a tie), centred, never blended; and
// its refusals, with their exit codes.

#include "support/ToolRun.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A 4 by 4 map in four colours and a 2 by 2 one in two, so that the result
// shows which was used.
const QByteArray Large = "! a comment line\nrrgg\nrrgg\nyy..\nyy..\n";
const QByteArray Small = "#k\nk#\n";

// A tool that hangs or cannot start comes back as a crash, which fails the Exited() check whatever
// code was expected.
TToolRun Run(const QStringList& arguments) {
    return RunTool(QStringLiteral(LUMETTA_PIXELMAP2PNG), arguments,
                   QProcessEnvironment::systemEnvironment(), 30000);
}

// What a map must look like, drawn by whole multiples at a place.
QImage Expected(const QStringList& rows, int size, int scale, QPoint at) {
    // Spelt out here instead of taken from the tool's Palette, so that a wrong entry there shows
    // as a difference.
    const QHash<QChar, QRgb> colours = {{'r', qRgb(255, 0, 0)},   {'g', qRgb(0, 255, 0)},
                                        {'y', qRgb(255, 255, 0)}, {'.', qRgb(0, 0, 255)},
                                        {'k', qRgb(0, 0, 0)},     {'#', qRgb(255, 255, 255)}};
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < rows.size() * scale; ++y) {
        for (int x = 0; x < rows.first().size() * scale; ++x) {
            // The divisions repeat each symbol scale times both ways: at scale 3, x 0 to 2 read
            // column 0 and x 3 to 5 column 1. A symbol missing from the table would give 0, a
            // transparent pixel.
            image.setPixel(at.x() + x, at.y() + y, colours.value(rows[y / scale][x / scale]));
        }
    }
    return image;
}

} // namespace

class TestPixelmap2png : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;

    // Ends the whole program on failure, a short write included, since QVERIFY returns without a
    // value and so cannot stand in a function that returns a name.
    QString Write(const QString& name, const QByteArray& text) {
        QFile file(FDir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
            qFatal("cannot write %s", qPrintable(file.fileName()));
        }
        return file.fileName();
    }

private slots:
    void initTestCase() {
        QVERIFY(FDir.isValid());
        Write("large.txt", Large);
        Write("small.txt", Small);
    }

    void choosesAndScales_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("large");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QPoint>("at");
        QTest::newRow("exact fit") << 4 << true << 1 << QPoint(0, 0);
        // 4 goes into 6 once and covers 4 pixels; 2 goes three times and covers all 6.
        QTest::newRow("the small map fills more") << 6 << false << 3 << QPoint(0, 0);
        // Both cover all 8, as 2 times 4 and 4 times 2, so the longer side decides.
        QTest::newRow("a tie goes to the large map") << 8 << true << 2 << QPoint(0, 0);
        // The small map covers 6 pixels against 4. The one left over halves to 0 in whole numbers,
        // so the map starts at the corner.
        QTest::newRow("an odd pixel over, right and below") << 7 << false << 3 << QPoint(0, 0);
        // 3 / 4 is 0 in whole numbers, and a scale below 1 rules the large map out.
        QTest::newRow("only the small one fits") << 3 << false << 1 << QPoint(0, 0);
        QTest::newRow("many times") << 128 << true << 32 << QPoint(0, 0);
    }
    void choosesAndScales() {
        QFETCH(int, size);
        QFETCH(bool, large);
        QFETCH(int, scale);
        QFETCH(QPoint, at);
        // The sizes in the table differ, so each row writes its own file and cannot pass on the
        // picture of another.
        const QString png = FDir.filePath(QStringLiteral("icon%1.png").arg(size));
        const TToolRun outcome = Run(
            {QString::number(size), png, FDir.filePath("large.txt"), FDir.filePath("small.txt")});
        QVERIFY2(outcome.Exited(0), qPrintable(outcome.Err));
        const QStringList rows =
            large ? QStringList{"rrgg", "rrgg", "yy..", "yy.."} : QStringList{"#k", "k#"};
        // The PNG reader picks its own format, so the picture is brought to that of the expected
        // one first. One that did not load is null and fails here as well.
        QCOMPARE(QImage(png, "PNG").convertToFormat(QImage::Format_ARGB32),
                 Expected(rows, size, scale, at));
    }

    void refuses_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        const QString out = FDir.filePath("out.png");
        const QString large = FDir.filePath("large.txt");
        const QString usage = "usage: pixelmap2png <size 1-4096> <icon.png> <map.txt>...\n";
        QTest::newRow("no map") << QStringList{"16", out} << 2 << usage;
        QTest::newRow("size zero") << QStringList{"0", out, large} << 2 << usage;
        // The number parser stops at the p, and the tool takes a size only when the whole text was
        // read.
        QTest::newRow("size not a number") << QStringList{"16px", out, large} << 2 << usage;
        QTest::newRow("no map fits")
            << QStringList{"2", out, large} << 1 << "no map fits in 2 by 2 pixels\n";
        const QString ragged = Write("ragged.txt", "rrr\nrr\n");
        QTest::newRow("ragged rows") << QStringList{"16", out, ragged} << 1
                                     << ragged + ":2: 2 pixels, the first row has 3\n";
        const QString strange = Write("strange.txt", "rr\nrz\n");
        QTest::newRow("not a colour") << QStringList{"16", out, strange} << 1
                                      << strange + ":2: 'z' is not a colour of the legend\n";
        const QString empty = Write("empty.txt", "! nothing but a comment\n");
        QTest::newRow("no pixels") << QStringList{"16", out, empty} << 1 << empty + ": no pixels\n";
        const QString missing = FDir.filePath("missing.txt");
        QTest::newRow("missing map")
            << QStringList{"16", out, missing} << 1 << missing + ": cannot be read\n";
        // The map is good and fits, so the tool gets as far as saving, which fails because the
        // folder does not exist.
        QTest::newRow("unwritable picture")
            << QStringList{"16", FDir.filePath("no/such/folder.png"), large} << 1
            << FDir.filePath("no/such/folder.png") + ": cannot be written\n";
    }
    void refuses() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const TToolRun outcome = Run(arguments);
        QVERIFY2(outcome.Exited(exitCode), qPrintable(outcome.Err));
        QCOMPARE(outcome.Err, message);
    }
};

QTEST_MAIN(TestPixelmap2png)
#include "tst_pixelmap2png.moc"
