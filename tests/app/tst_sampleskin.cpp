// SPDX-License-Identifier: MIT
// The sample skin shipped in skins/: the picture is the one its text pixel
// map makes, and it is a skin the program takes.

#include "ProgramFixture.h"
#include "UMain.h"
#include "UOption.h"
#include "support/Files.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Both paths are built from LUMETTA_SOURCE_DIR at compile time, so the test does not depend on the
// working directory.
const QString SampleMap = QStringLiteral(LUMETTA_SOURCE_DIR "/skins/sample.txt");
const QString SampleSkin = QStringLiteral(LUMETTA_SOURCE_DIR "/skins/sample.bmp");
} // namespace

class TestSampleSkin : public QObject {
    Q_OBJECT

private slots:
    void pictureIsMadeFromItsMap() {
        QTemporaryDir dir;
        QProcess tool;
        tool.start(QStringLiteral(LUMETTA_PIXELMAP2BMP), {SampleMap, dir.filePath("sample.bmp")});
        QVERIFY(tool.waitForFinished());
        QCOMPARE(tool.exitCode(), 0);
        // Byte for byte: after a change to sample.txt the shipped picture has to be made again
        // with the tool.
        QCOMPARE(ReadFileBytes(dir.filePath("sample.bmp")), ReadFileBytes(SampleSkin));
    }

    void theProgramTakesIt() {
        TProgramFixture program;
        QVERIFY(program.Start());
        FOption->ESkin->SetText(SampleSkin);
        FOption->ApplySkin();
        QCOMPARE(program.BoxTexts(), QStringList());
        // The images compared below must share a pixel format, hence the conversion.
        const QImage skin = QImage(SampleSkin).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(skin.size(), QSize(210, 36));
        // The strip's background is the lower half, rows 18 to 35 of the 36; the labels below take
        // the whole picture.
        QCOMPARE(FMain->Image1->Picture()->Bitmap()->Image(), skin.copy(0, 18, 210, 18));
        QCOMPARE(FMain->BLRIREzura->BaseBitmap()->Image(), skin);
        QCOMPARE(FMain->BLFreePhysical->BaseBitmap()->Image(), skin);
    }
};

QTEST_MAIN(TestSampleSkin)
#include "tst_sampleskin.moc"
