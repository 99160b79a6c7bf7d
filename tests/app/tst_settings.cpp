// SPDX-License-Identifier: MIT
#include "ProgramFixture.h"
#include "Settings.h"
#include "UMain.h"
#include "UOption.h"
#include "core/Exception.h"
#include "core/SystemBytes.h"
#include "forms/MessageBox.h"
#include "registry/HiveFile.h"
#include "registry/HiveText.h"
#include "stats/PerfStats.h"
#include "support/FileEvents.h"
#include "support/Files.h"
#include "support/SettingsFile.h"
#include "support/SkinPictures.h"
#include "support/SocketFile.h"
#include "support/TempConfigHome.h"
#include "support/WaitUntil.h"
#include "support/Watchdog.h"

#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace SettingsFile;

namespace {
// Captured /proc files that make the start reading 25; and a folder that is
// not there, so that no statistics key opens and the stop shows its text.
const QString Quarter = QStringLiteral(LUMETTA_APP_FIXTURES "/proc-quarter");
const QString NoStatistics = QStringLiteral("/nonexistent/proc");
// Captured /proc files whose stat is empty, and one that holds no cpu line.
const QString EmptyStat = QStringLiteral(LUMETTA_APP_FIXTURES "/proc-empty-stat");
const QString GarbledStat = QStringLiteral(LUMETTA_APP_FIXTURES "/proc-garbled-stat");

const QString MissingFile = QStringLiteral("指定されたファイルは存在しません。");
const QString InvalidBitmap = QStringLiteral("ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です");

QString GetFailed(const char* name) {
    return QStringLiteral("'%1' の取得に失敗しました.").arg(QLatin1String(name));
}
QString BadType(const char* name) {
    return QStringLiteral("'%1' のﾃﾞｰﾀ型が不正です.").arg(QLatin1String(name));
}
// The box of a failed read of a setting: the registry's error, then the
// settings file (@HIVE@) and, where the value's default is taken, that
// default as the file would hold it.
QString StripRead(const QString& box) {
    return box.chopped(1) + QStringLiteral("\n設定ファイル: @HIVE@.");
}
QString DialogRead(const QString& box, const QString& defaultText) {
    return box.chopped(1) +
           QStringLiteral("\n設定ファイル @HIVE@ の値の代わりに既定の %1 を使います.")
               .arg(defaultText);
}
// The box of a refused write: the value, then the file and the reason.
QString SetFailed(const QString& name, const QString& file, int error) {
    return ERegistryException::SetDataFailed(name, file, error).Message() + QLatin1Char('.');
}

// What the close's box says after the reason, where saving may succeed later
// and where it never can.
const QString CloseWithoutSaving =
    QStringLiteral("設定を保存せずに終了しますか？\n"
                   "「いいえ」を選ぶと終了せず、次に閉じるときにもう一度保存します。");
const QString CannotEverSave =
    QStringLiteral("設定ファイルに書き込めないため、設定を保存せずに終了します。");

// A settings file that is there but cannot be used, in the box that tells of
// it at start; @HIVE@ stands for the file's path. One with a line that does
// not parse is told by the line and what was expected there.
QString NotParsedAt(int line, THiveTextFault::TExpected expected) {
    return ERegistryException::SettingsNotParsed(QStringLiteral("@HIVE@"),
                                                 QStringLiteral("user.reg"), line,
                                                 THiveTextFault{line, expected}.ExpectedText())
               .Message() +
           QLatin1Char('.');
}
// The same for several broken lines.
QString NotParsedLines(const std::vector<THiveTextFault>& faults) {
    std::vector<std::pair<qsizetype, QString>> lines;
    for (const THiveTextFault& fault : faults) {
        lines.emplace_back(fault.Line, fault.ExpectedText());
    }
    return ERegistryException::SettingsNotParsed(
               QStringLiteral("@HIVE@"), QStringLiteral("user.reg"), lines, qsizetype(lines.size()))
               .Message() +
           QLatin1Char('.');
}
const QString NotParsed = NotParsedAt(1, THiveTextFault::TExpected::Header);
const QString NotRegular =
    ERegistryException::SettingsUnreadable(QStringLiteral("@HIVE@"), ENotRegularFile).Message() +
    QLatin1Char('.');
// The hive text that makes the settings file a FIFO instead.
const QByteArray FifoHive = "@FIFO-HIVE@";

// The files a hive at start may name, in the temporary folder beside the
// config home: @SKIN@ a 210 by 36 skin, @MISSING@ a name without a file and
// @TEXT@ a text file named .bmp.
QMap<QByteArray, QString> SkinFiles(const TTempConfigHome& config) {
    return {{"@SKIN@", config.Root() + QStringLiteral("/skin.bmp")},
            {"@MISSING@", config.Root() + QStringLiteral("/missing.bmp")},
            {"@TEXT@", config.Root() + QStringLiteral("/text.bmp")},
            {"@FIFO@", config.Root() + QStringLiteral("/fifo.bmp")}};
}
} // namespace

// The settings the monitor window and the options dialog read while they are
// made, and the stored values the monitor's close writes, over hive files set up
// for each case.
class TestSettings : public QObject {
    Q_OBJECT

private slots:
    // Every rule of what start-up reads: the monitor window's four values,
    // the dialog's two and the skin they may load at start.
    void startReads_data() {
        QTest::addColumn<QByteArray>("hive"); // null: no file at all; see SkinFiles
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("top");
        QTest::addColumn<quint32>("interval");
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<bool>("checked");     // the dialog's skin box
        QTest::addColumn<QString>("skinFile"); // the dialog's file name; see SkinFiles
        QTest::addColumn<bool>("skinned");     // the skin shows
        QTest::addColumn<bool>("started");     // the statistics' start reading shows
        QTest::addColumn<QStringList>("boxes");

        const QStringList none;
        QTest::newRow("first start: no file") << QByteArray() << 320 << 320 << 1000u << true
                                              << false << "none" << false << true << none;
        QTest::newRow("a file without the settings key")
            << QByteArray("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\qel\\Other]\n\"A\"=\"b\"\n\n")
            << 320 << 320 << 1000u << true << false << "none" << false << true << none;
        // A file that cannot be used reads as no key, and says so once.
        QTest::newRow("a file that does not parse reads as no key")
            << QByteArray("Left=100\n") << 320 << 320 << 1000u << true << false << "none" << false
            << true << QStringList{NotParsed};
        // An empty file, as a crash may leave one, is an empty hive, with
        // nothing to tell.
        QTest::newRow("an empty file reads as no key")
            << QByteArray("") << 320 << 320 << 1000u << true << false << "none" << false << true
            << none;
        QTest::newRow("a FIFO as the file is not waited on")
            << FifoHive << 320 << 320 << 1000u << true << false << "none" << false << true
            << QStringList{NotRegular};
        QTest::newRow("every value") << TValues().Text() << 100 << 50 << 500u << true << false
                                     << "none" << false << true << none;
        QTest::newRow("ordinary window")
            << TValues().Set("fsStayOnTop", "dword:00000000").Text() << 100 << 50 << 500u << false
            << false << "none" << false << true << none;
        QTest::newRow("any non-zero flag is true; the skin loads")
            << TValues()
                   .Set("fsStayOnTop", "dword:00000002")
                   .Set("UseSkin", "dword:80000000")
                   .Set("SkinFileName", "\"@SKIN@\"")
                   .Text()
            << 100 << 50 << 500u << true << true << "@SKIN@" << true << true << none;
        // The screen is 800 by 800: one corner pixel of the strip on it.
        QTest::newRow("partly off the screen, applied as read")
            << TValues()
                   .Set("FMain->Left", "dword:ffffff2f")
                   .Set("FMain->Top", "dword:0000031f")
                   .Text()
            << -209 << 799 << 500u << true << false << "none" << false << true << none;
        QTest::newRow("off every screen, brought onto the nearest")
            << TValues()
                   .Set("FMain->Left", "dword:fffffe0c")
                   .Set("FMain->Top", "dword:00001388")
                   .Text()
            << 0 << 782 << 500u << true << false << "none" << false << true << none;
        // A place near the ends of a dword is taken as far off as a window
        // may be, which no screen reaches, and then brought onto the nearest.
        QTest::newRow("place near the largest dword")
            << TValues()
                   .Set("FMain->Left", "dword:7fffffff")
                   .Set("FMain->Top", "dword:7fffffff")
                   .Text()
            << 590 << 782 << 500u << true << false << "none" << false << true << none;
        QTest::newRow("place near the smallest dword")
            << TValues()
                   .Set("FMain->Left", "dword:80000000")
                   .Set("FMain->Top", "dword:80000001")
                   .Text()
            << 0 << 0 << 500u << true << false << "none" << false << true << none;
        QTest::newRow("left -1, top near the largest dword")
            << TValues()
                   .Set("FMain->Left", "dword:ffffffff")
                   .Set("FMain->Top", "dword:7ffffff0")
                   .Text()
            << 0 << 782 << 500u << true << false << "none" << false << true << none;
        QTest::newRow("left near the largest dword, top on the screen")
            << TValues().Set("FMain->Left", "dword:7fffff38").Text() << 590 << 50 << 500u << true
            << false << "none" << false << true << none;
        QTest::newRow("interval 0 stops the sampling")
            << TValues().Set("Interval", "dword:00000000").Text() << 100 << 50 << 0u << true
            << false << "none" << false << true << none;
        QTest::newRow("largest interval")
            << TValues().Set("Interval", "dword:ffffffff").Text() << 100 << 50 << 0xFFFFFFFFu
            << true << false << "none" << false << true << none;
        QTest::newRow("empty file name")
            << TValues().Set("SkinFileName", "\"\"").Text() << 100 << 50 << 500u << true << false
            << "" << false << true << none;
        QTest::newRow("file name absent") << TValues().Drop("SkinFileName").Text() << 100 << 50
                                          << 500u << true << false << "" << false << true << none;

        // The dialog's two values over the monitor's first-start ones.
        const TValues firstStart(Defaults.mid(0, 4));
        QTest::newRow("UseSkin 0, no SkinFileName")
            << TValues(firstStart).Set("UseSkin", Dword(0)).Text() << 320 << 320 << 1000u << true
            << false << "" << false << true << none;
        QTest::newRow("UseSkin 0, empty SkinFileName")
            << TValues(firstStart).Set("UseSkin", Dword(0)).Set("SkinFileName", "\"\"").Text()
            << 320 << 320 << 1000u << true << false << "" << false << true << none;
        QTest::newRow("UseSkin 0 leaves the skin alone")
            << TValues(firstStart).Set("UseSkin", Dword(0)).Set("SkinFileName", "\"@SKIN@\"").Text()
            << 320 << 320 << 1000u << true << false << "@SKIN@" << false << true << none;
        QTest::newRow("UseSkin 1")
            << TValues(firstStart).Set("UseSkin", Dword(1)).Set("SkinFileName", "\"@SKIN@\"").Text()
            << 320 << 320 << 1000u << true << true << "@SKIN@" << true << true << none;
        QTest::newRow("UseSkin 1, missing skin")
            << TValues(firstStart)
                   .Set("UseSkin", Dword(1))
                   .Set("SkinFileName", "\"@MISSING@\"")
                   .Text()
            << 320 << 320 << 1000u << true << true << "@MISSING@" << false << true
            << QStringList{MissingFile};
        QTest::newRow("UseSkin 1, no SkinFileName")
            << TValues(firstStart).Set("UseSkin", Dword(1)).Text() << 320 << 320 << 1000u << true
            << true << "" << false << true << QStringList{MissingFile};

        // A failed read skips the rest of the creation handler: the values
        // after it keep the form's own (195, 101, 1000 ms, on top), which
        // these files would all change, and the statistics do not start. The
        // dialog reads its two all the same.
        const TValues ordinary = TValues().Set("fsStayOnTop", "dword:00000000");
        QTest::newRow("FMain->Left absent")
            << TValues(ordinary).Drop("FMain->Left").Text() << 195 << 101 << 1000u << true << false
            << "none" << false << false << QStringList{StripRead(GetFailed("FMain->Left"))};
        QTest::newRow("FMain->Top absent")
            << TValues(ordinary).Drop("FMain->Top").Text() << 100 << 101 << 1000u << true << false
            << "none" << false << false << QStringList{StripRead(GetFailed("FMain->Top"))};
        QTest::newRow("Interval absent")
            << TValues(ordinary).Drop("Interval").Text() << 100 << 50 << 1000u << true << false
            << "none" << false << false << QStringList{StripRead(GetFailed("Interval"))};
        QTest::newRow("fsStayOnTop absent")
            << TValues(ordinary).Drop("fsStayOnTop").Text() << 100 << 50 << 500u << true << false
            << "none" << false << false << QStringList{StripRead(GetFailed("fsStayOnTop"))};
        QTest::newRow("FMain->Left a string")
            << TValues(ordinary).Set("FMain->Left", "\"100\"").Text() << 195 << 101 << 1000u << true
            << false << "none" << false << false << QStringList{StripRead(BadType("FMain->Left"))};
        QTest::newRow("Interval binary")
            << TValues(ordinary).Set("Interval", "hex:f4,01,00,00").Text() << 100 << 50 << 1000u
            << true << false << "none" << false << false
            << QStringList{StripRead(BadType("Interval"))};
        QTest::newRow("fsStayOnTop longer than four bytes")
            << TValues(ordinary).Set("fsStayOnTop", "hex:00,00,00,00,00").Text() << 100 << 50
            << 500u << true << false << "none" << false << false
            << QStringList{StripRead(GetFailed("fsStayOnTop"))};

        // A failed read in the dialog's constructor is reported and the
        // value's default taken, and the start-up goes on. With the box
        // checked, the default name "none" is then no file.
        QTest::newRow("UseSkin absent")
            << TValues().Drop("UseSkin").Text() << 100 << 50 << 500u << true << false << "none"
            << false << true << QStringList{DialogRead(GetFailed("UseSkin"), "0")};
        QTest::newRow("UseSkin a string")
            << TValues().Set("UseSkin", "\"1\"").Text() << 100 << 50 << 500u << true << false
            << "none" << false << true << QStringList{DialogRead(BadType("UseSkin"), "0")};
        QTest::newRow("SkinFileName not a string, skin on")
            << TValues()
                   .Set("UseSkin", "dword:00000001")
                   .Set("SkinFileName", "dword:00000001")
                   .Text()
            << 100 << 50 << 500u << true << true << "none" << false << true
            << QStringList{DialogRead(BadType("SkinFileName"), "\"none\""), MissingFile};
        QTest::newRow("SkinFileName of another type, skin off")
            << TValues(firstStart).Set("UseSkin", Dword(0)).Set("SkinFileName", Dword(1)).Text()
            << 320 << 320 << 1000u << true << false << "none" << false << true
            << QStringList{DialogRead(BadType("SkinFileName"), "\"none\"")};
        QTest::newRow("neither of the dialog's two readable")
            << TValues().Drop("UseSkin").Set("SkinFileName", "hex:01").Text() << 100 << 50 << 500u
            << true << false << "none" << false << true
            << QStringList{DialogRead(GetFailed("UseSkin"), "0"),
                           DialogRead(BadType("SkinFileName"), "\"none\"")};
        QTest::newRow("a failed read of the strip's and of the dialog's")
            << TValues().Drop("Interval").Set("UseSkin", "\"1\"").Text() << 100 << 50 << 1000u
            << true << false << "none" << false << false
            << QStringList{StripRead(GetFailed("Interval")), DialogRead(BadType("UseSkin"), "0")};
        // A value on a line that does not parse takes its default, as the
        // box about the file says, and the reads go on: the other values,
        // the statistics' start included, are as the file has them.
        QTest::newRow("a line that does not parse leaves the others")
            << TValues().Set("SkinFileName", "\"none").Text() << 100 << 50 << 500u << true << false
            << "none" << false << true
            << QStringList{NotParsedAt(9, THiveTextFault::TExpected::String)};
        QTest::newRow("a broken interval takes its default, the flag after it reads")
            << TValues(ordinary).Set("Interval", "dword:500ms").Text() << 100 << 50 << 1000u
            << false << false << "none" << false << true
            << QStringList{NotParsedAt(6, THiveTextFault::TExpected::Dword)};
        QTest::newRow("a broken left takes its default, the rest reads")
            << TValues(ordinary)
                   .Set("FMain->Left", "dword:0000006g")
                   .Set("FMain->Top", Dword(200))
                   .Text()
            << 320 << 200 << 500u << false << false << "none" << false << true
            << QStringList{NotParsedAt(4, THiveTextFault::TExpected::Dword)};
        QTest::newRow("every broken line is told in one box")
            << TValues(ordinary)
                   .Set("FMain->Top", "dword:")
                   .Set("UseSkin", "dword:1 2")
                   .Set("SkinFileName", "\"x")
                   .Text()
            << 100 << 320 << 500u << false << false << "none" << false << true
            << QStringList{NotParsedLines({{5, THiveTextFault::TExpected::Dword},
                                           {8, THiveTextFault::TExpected::Dword},
                                           {9, THiveTextFault::TExpected::String}})};
        // A skin that does not load at start is reported, and the program
        // comes up with its built-in artwork; a FIFO is refused at once
        // rather than waited on.
        QTest::newRow("UseSkin 1, invalid skin")
            << TValues(firstStart).Set("UseSkin", Dword(1)).Set("SkinFileName", "\"@TEXT@\"").Text()
            << 320 << 320 << 1000u << true << true << "@TEXT@" << false << true
            << QStringList{InvalidBitmap + "."};
        QTest::newRow("UseSkin 1, FIFO")
            << TValues(firstStart).Set("UseSkin", Dword(1)).Set("SkinFileName", "\"@FIFO@\"").Text()
            << 320 << 320 << 1000u << true << true << "@FIFO@" << false << true
            << QStringList{QStringLiteral("ﾌｧｲﾙ @FIFO@ は開けません.")};
    }
    void startReads() {
        QFETCH(QByteArray, hive);
        QFETCH(int, left);
        QFETCH(int, top);
        QFETCH(quint32, interval);
        QFETCH(bool, onTop);
        QFETCH(bool, checked);
        QFETCH(QString, skinFile);
        QFETCH(bool, skinned);
        QFETCH(bool, started);
        QFETCH(QStringList, boxes);

        TProgramFixture program({}, Quarter);
        const TTempConfigHome& config = program.Config();
        QVERIFY(config.IsValid());
        const QImage skin = SkinPictures::Noise(QSize(210, 36), 1);
        const QMap<QByteArray, QString> files = SkinFiles(config);
        QVERIFY(skin.save(files.value("@SKIN@"), "BMP"));
        QVERIFY(WriteFileBytes(files.value("@TEXT@"), "not a picture\n"));
        QCOMPARE(::mkfifo(QFile::encodeName(files.value("@FIFO@")).constData(), 0600), 0);
        for (auto [placeholder, path] : files.asKeyValueRange()) {
            hive.replace(placeholder, QFile::encodeName(path));
            boxes.replaceInStrings(QString::fromLatin1(placeholder), path);
        }
        boxes.replaceInStrings(QStringLiteral("@HIVE@"), config.HivePath());
        skinFile = files.value(skinFile.toUtf8(), skinFile);
        if (hive == FifoHive) {
            QVERIFY(QDir().mkpath(config.Folder()));
            QCOMPARE(::mkfifo(QFile::encodeName(config.HivePath()).constData(), 0600), 0);
        } else if (!hive.isNull()) {
            QVERIFY(config.WriteHive(hive));
        }
        const QByteArray before = hive == FifoHive ? QByteArray() : config.ReadHive();
        const QStringList entries = config.ConfigEntries();

        {
            const TWatchdog watchdog(60, "the start-up");
            QVERIFY(program.Start());
        }
        QCOMPARE(program.BoxTexts(), boxes);
        for (const TShownBox& box : program.Boxes) {
            QCOMPARE(box.Caption, Application->Title());
            QCOMPARE(box.Kind, box.Text == MissingFile ? TMessageBoxKind::Information
                                                       : TMessageBoxKind::Error);
        }
        QCOMPARE(FMain->Left(), left);
        QCOMPARE(FMain->Top(), top);
        QCOMPARE(FMain->Timer1->Interval(), interval);
        QCOMPARE(FMain->Timer1->Running(), interval != 0);
        QCOMPARE(FMain->FormStyle(), onTop ? fsStayOnTop : fsNormal);
        QCOMPARE(FMain->ontop->Checked(), onTop);
        QCOMPARE(FMain->BLRIREzura->Caption(),
                 started ? QStringLiteral("25") : QStringLiteral("123"));
        QCOMPARE(FOption->CBSkin->Checked(), checked);
        QCOMPARE(FOption->ESkin->Text(), skinFile);
        QCOMPARE(FMain->Image1->Picture()->Bitmap()->Image(),
                 skinned ? SkinPictures::Background(skin)
                         : SkinPictures::Shipped("background.bmp"));
        QCOMPARE(FMain->BLRIREzura->BaseBitmap()->Image(),
                 skinned ? skin : SkinPictures::Shipped("glyphs.bmp"));
        QCOMPARE(FMain->BLFreePhysical->BaseBitmap()->Image(),
                 skinned ? skin : SkinPictures::Shipped("glyphs.bmp"));

        // Reading never writes: no key, no folder, no lock, no file kept aside.
        QCOMPARE(hive == FifoHive ? QByteArray() : config.ReadHive(), before);
        QCOMPARE(config.ConfigEntries(), entries);
    }

    // A value added after the file's first layout is read as absent means
    // default: the files that earlier versions wrote lack it, and its
    // default comes without a box. Present, it is read as any other, its
    // errors included. The first values keep their rule. A row of the table
    // made here, under a name the table never has, stands for a setting a
    // later version adds.
    void laterValueAbsentTakesItsDefault_data() {
        QTest::addColumn<bool>("addedLater");
        QTest::addColumn<QByteArray>("data"); // null: absent from the key
        QTest::addColumn<QVariant>("read");   // null: nothing, the default is taken
        QTest::addColumn<QString>("box");

        QTest::newRow("added later, absent") << true << QByteArray() << QVariant() << QString();
        QTest::newRow("added later, present")
            << true << QByteArray("dword:00000001") << QVariant(true) << QString();
        QTest::newRow("added later, of another type")
            << true << QByteArray("\"1\"") << QVariant() << StripRead(BadType("LaterValue"));
        QTest::newRow("a first value, absent")
            << false << QByteArray() << QVariant() << StripRead(GetFailed("LaterValue"));
    }
    void laterValueAbsentTakesItsDefault() {
        QFETCH(bool, addedLater);
        QFETCH(QByteArray, data);
        QFETCH(QVariant, read);
        QFETCH(QString, box);
        const TTempConfigHome config;
        TValues values;
        if (!data.isNull()) {
            values.Set("LaterValue", data);
        }
        QVERIFY(config.WriteHive(values.Text()));
        const TStoredSetting setting = {QLatin1StringView("LaterValue"), false,
                                        TSettingReader::Strip, addedLater};

        TRegistry reg;
        QString error;
        std::optional<bool> value;
        try {
            value = ReadSetting<bool>(reg, setting);
        } catch (const ERegistryException& failure) {
            error = failure.Message() + QLatin1Char('.');
        }
        QCOMPARE(error, QString(box).replace(QStringLiteral("@HIVE@"), config.HivePath()));
        QCOMPARE(value ? QVariant(*value) : QVariant(), read);
        QVERIFY(!reg.HasOpenKey());
        QVERIFY(reg.TakeTrouble().empty());
    }

    void closeWritesTheStoredValues_data() {
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("top");
        QTest::addColumn<quint32>("interval");
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<bool>("useSkin");
        QTest::addColumn<QString>("skinFile");
        QTest::addColumn<QByteArray>("meanwhile"); // what another instance wrote since the start
        QTest::addColumn<QByteArray>("hive");

        QTest::newRow("the example")
            << 100 << 50 << 500u << true << false << "none" << QByteArray() << Hive(Example);
        QTest::newRow("values as they stand, unchecked")
            << -5 << 2000 << 0u << false << true << "C:\\a \"b\".bmp" << QByteArray()
            << TValues(Defaults)
                   .Set("FMain->Left", "dword:fffffffb")
                   .Set("FMain->Top", "dword:000007d0")
                   .Set("Interval", "dword:00000000")
                   .Set("fsStayOnTop", "dword:00000000")
                   .Set("UseSkin", "dword:00000001")
                   .Set("SkinFileName", "\"C:\\\\a \\\"b\\\".bmp\"")
                   .Text();
        QTest::newRow("largest interval, empty file name")
            << 0 << 0 << 0xFFFFFFFFu << true << false << "" << QByteArray()
            << TValues(Defaults)
                   .Set("FMain->Left", "dword:00000000")
                   .Set("FMain->Top", "dword:00000000")
                   .Set("Interval", "dword:ffffffff")
                   .Set("SkinFileName", "\"\"")
                   .Text();
        QTest::newRow("file name in any script")
            << 100 << 50 << 500u << true << false << QStringLiteral("/home/ユーザー/皮.bmp")
            << QByteArray() << TValues().Set("SkinFileName", "\"/home/ユーザー/皮.bmp\"").Text();
        // Values are set in place, new ones added at the end of the key, and
        // everything else the file holds stays.
        QTest::newRow("into what another instance left")
            << 100 << 50 << 500u << true << false << "none"
            << QByteArray(Head + "\"FMain->Left\"=dword:00000001\n\"Extra\"=\"kept\"\n\n"
                                 "[HKEY_CURRENT_USER\\Software\\qel\\Other]\n\"A\"=\"b\"\n\n")
            << QByteArray(Head + Example[0] + "\n\"Extra\"=\"kept\"\n" + Example.mid(1).join('\n') +
                          "\n\n[HKEY_CURRENT_USER\\Software\\qel\\Other]\n\"A\"=\"b\"\n\n");
    }
    void closeWritesTheStoredValues() {
        QFETCH(int, left);
        QFETCH(int, top);
        QFETCH(quint32, interval);
        QFETCH(bool, onTop);
        QFETCH(bool, useSkin);
        QFETCH(QString, skinFile);
        QFETCH(QByteArray, meanwhile);
        QFETCH(QByteArray, hive);

        TProgramFixture program({}, Quarter);
        QVERIFY(program.Start());
        FMain->show();
        // The state as the user leaves it: the strip moved, an interval
        // applied, the menu item, the dialog's controls whether confirmed or not.
        FMain->SetLeft(left);
        FMain->SetTop(top);
        FMain->Timer1->SetInterval(interval);
        if (!onTop) {
            FMain->ontop->trigger();
        }
        FOption->CBSkin->SetChecked(useSkin);
        FOption->ESkin->SetText(skinFile);
        if (!meanwhile.isNull()) {
            program.Config().WriteHive(meanwhile);
        }

        FMain->Close();
        QCOMPARE(program.BoxTexts(), QStringList());
        QCOMPARE(program.Config().ReadHive(), hive);
        QVERIFY(!UMain::Reg);
        QVERIFY(Application->Terminated());
    }

    // A close whose settings cannot be saved tells why, with the first
    // value, the file and the reason. Where trying again can succeed (here a
    // replace refused as a full disk refuses it) the box asks whether to
    // close without saving; No keeps the strip, and the next close saves
    // everything. Where it never can (a file where the folder belongs), the
    // box says the program closes without saving, and it does.
    void closeThatCannotSave_data() {
        QTest::addColumn<bool>("configHomeIsAFile");
        QTest::addColumn<bool>("yes"); // the answer to the question
        QTest::newRow("the config home is a file") << true << false;
        QTest::newRow("every change refused, stay") << false << false;
        QTest::newRow("every change refused, close without saving") << false << true;
    }
    void closeThatCannotSave() {
        QFETCH(bool, configHomeIsAFile);
        QFETCH(bool, yes);
        TProgramFixture program({}, NoStatistics);
        program.Yes = yes;
        QVERIFY(program.Start());
        FMain->show();
        int tries = 0;
        if (configHomeIsAFile) {
            QFile file(program.Config().Home());
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            THiveFile::SetBeforeReplaceHook([&tries](const QString&) {
                ++tries;
                return false;
            });
        }

        FMain->Close();
        THiveFile::SetBeforeReplaceHook({});
        QCOMPARE(program.Boxes.size(), 1);
        QCOMPARE(program.Boxes.first().Kind,
                 configHomeIsAFile ? TMessageBoxKind::Error : TMessageBoxKind::ErrorQuestion);
        QCOMPARE(
            program.BoxTexts(),
            QStringList{configHomeIsAFile
                            ? SetFailed("FMain->Left", program.Config().Folder(), ENOTDIR) +
                                  "\n\n" + CannotEverSave
                            : SetFailed("FMain->Left", program.Config().HivePath(), ECANCELED) +
                                  "\n\n" + CloseWithoutSaving});
        QVERIFY(!program.Config().HiveExists());
        QCOMPARE(tries, configHomeIsAFile ? 0 : 1);
        if (configHomeIsAFile || yes) {
            // The rest of the close runs: the statistics' stop, the end.
            QCOMPARE(FMain->BLRIREzura->Caption(), QStringLiteral("cannot read"));
            QVERIFY(!UMain::Reg);
            QVERIFY(Application->Terminated());
            return;
        }
        QCOMPARE(FMain->BLRIREzura->Caption(), QStringLiteral("123"));
        QVERIFY(UMain::Reg);
        QVERIFY(!Application->Terminated());
        QVERIFY(FMain->isVisible());

        // No tick came between the two closes to close the key the failed
        // close left open.
        FMain->Close();
        QCOMPARE(program.Boxes.size(), 1);
        QCOMPARE(program.Config().ReadHive(), Hive(Defaults));
        QVERIFY(!UMain::Reg);
        QVERIFY(Application->Terminated());
    }

    // Settings that can never be written must not keep the program from
    // closing: each of these is refused at every close, and the close's box
    // says it closes without saving.
    void closeEndsWhenTheSettingsCanNeverBeWritten_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("file"); // named in the box, after the folder
        QTest::addColumn<int>("reason");
        QTest::newRow("a folder as the file") << "folder"
                                              << "user.reg" << int(EISDIR);
        QTest::newRow("a FIFO as the file") << "fifo"
                                            << "user.reg" << int(ENotRegularFile);
        QTest::newRow("a socket as the file") << "socket"
                                              << "user.reg" << int(ENotRegularFile);
        QTest::newRow("a link to /dev/zero as the file") << "devzero"
                                                         << "/dev/zero" << int(ENotRegularFile);
        QTest::newRow("a file of 66 MB") << "large"
                                         << "user.reg" << int(EFBIG);
        QTest::newRow("a symbolic link as the lock") << "locklink"
                                                     << "user.reg.lock" << int(ESymbolicLink);
        QTest::newRow("a folder as the lock") << "lockfolder"
                                              << "user.reg.lock" << int(EISDIR);
    }
    void closeEndsWhenTheSettingsCanNeverBeWritten() {
        QFETCH(QString, what);
        QFETCH(QString, file);
        QFETCH(int, reason);
        TProgramFixture program({}, NoStatistics);
        const TTempConfigHome& config = program.Config();
        QVERIFY(QDir().mkpath(config.Folder()));
        const QByteArray hive = QFile::encodeName(config.HivePath());
        const QByteArray lock = hive + ".lock";
        if (what == "folder") {
            QVERIFY(QDir().mkdir(config.HivePath()));
        } else if (what == "fifo") {
            QCOMPARE(::mkfifo(hive.constData(), 0600), 0);
        } else if (what == "socket") {
            QVERIFY(MakeSocketFile(config.HivePath()));
        } else if (what == "devzero") {
            QCOMPARE(::symlink("/dev/zero", hive.constData()), 0);
        } else if (what == "large") {
            QVERIFY(config.WriteHive(Hive(Example)));
            QVERIFY(QFile::resize(config.HivePath(), 66 * 1024 * 1024));
        } else if (what == "locklink") {
            QCOMPARE(::symlink("elsewhere", lock.constData()), 0);
        } else if (what == "lockfolder") {
            QVERIFY(QDir().mkdir(QFile::decodeName(lock)));
        }
        QVERIFY(program.Start());
        FMain->show();
        program.Boxes.clear();

        {
            const TWatchdog watchdog(60, "a close over settings that can never be written");
            FMain->Close();
        }
        const QString named =
            file.startsWith(QLatin1Char('/')) ? file : config.Folder() + QLatin1Char('/') + file;
        QCOMPARE(program.BoxTexts(),
                 QStringList{SetFailed("FMain->Left", named, reason) + "\n\n" + CannotEverSave});
        QCOMPARE(program.Boxes.first().Kind, TMessageBoxKind::Error);
        QVERIFY(!UMain::Reg);
        QVERIFY(Application->Terminated());
    }

    // A close asked for while the close's own box is open (the window
    // manager's, say) is carried out once the box has closed, not dropped.
    void closeAskedForDuringTheBoxIsCarriedOut() {
        TProgramFixture program({}, NoStatistics);
        QVERIFY(program.Start());
        FMain->show();
        THiveFile::SetBeforeReplaceHook([](const QString&) { return false; });
        const TMessageBoxHook collect = SetMessageBoxHook({});
        SetMessageBoxHook([&](TMessageBoxKind kind, const QString& caption, const QString& text) {
            collect(kind, caption, text);
            if (program.Boxes.size() == 1) {
                THiveFile::SetBeforeReplaceHook({});
                FMain->QWidget::close();
            }
            // Stay: the close asked for meanwhile still comes.
            return false;
        });

        FMain->Close();
        SetMessageBoxHook(collect);
        QCOMPARE(program.Boxes.size(), 1);
        QCOMPARE(program.Config().ReadHive(), Hive(Defaults));
        QVERIFY(!UMain::Reg);
        QVERIFY(Application->Terminated());
    }

    // Every access looks at the file on disk, but a file that has not changed
    // since it was read is not read again: a start reads it once, and a close
    // that changes nothing does not read it at all.
    void startAndCloseReadTheFileNoMoreThanOnce() {
        TProgramFixture program(Hive(Example), NoStatistics);
        // Long unchanged, as a file from an earlier run is.
        QFile hive(program.Config().HivePath());
        QVERIFY(hive.open(QIODevice::ReadWrite));
        QVERIFY(hive.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                 QFileDevice::FileModificationTime));
        hive.close();
        TFileEvents opens(program.Config().Folder(), IN_OPEN);
        QVERIFY(opens.IsValid());

        QVERIFY(program.Start());
        QCOMPARE(program.BoxTexts(), QStringList());
        QCOMPARE(opens.Take(QStringLiteral("user.reg")), 1);

        FMain->Close();
        QVERIFY(Application->Terminated());
        QCOMPARE(opens.Take(QStringLiteral("user.reg")), 0);
        QCOMPARE(program.Config().ReadHive(), Hive(Example));
    }

    // A close the system refuses leaves the file as it was, every value of
    // it: the close's values reach the file together or not at all.
    void refusedCloseLeavesTheFileWhole() {
        TProgramFixture program(Hive(Example), NoStatistics);
        QVERIFY(program.Start());
        FMain->show();
        FMain->SetLeft(7);
        THiveFile::SetBeforeReplaceHook([](const QString&) { return false; });

        FMain->Close();
        THiveFile::SetBeforeReplaceHook({});
        QCOMPARE(program.BoxTexts(),
                 QStringList{SetFailed("FMain->Left", program.Config().HivePath(), ECANCELED) +
                             "\n\n" + CloseWithoutSaving});
        QCOMPARE(program.Config().ReadHive(), Hive(Example));
        QVERIFY(!Application->Terminated());

        FMain->Close();
        QCOMPARE(program.Config().ReadHive(), TValues().Set("FMain->Left", Dword(7)).Text());
        QVERIFY(Application->Terminated());
    }

    // A skin whose name is not valid UTF-8 (a file from an older system, a
    // folder named in Latin-1) loads at start, and the close leaves its
    // stored name as it was, byte for byte.
    void skinNameThatIsNotUtf8LoadsAndStays() {
        TProgramFixture program({}, Quarter);
        const TTempConfigHome& config = program.Config();
        const QImage skin = SkinPictures::Noise(QSize(210, 36), 1);
        const QString plain = config.Root() + QStringLiteral("/skin.bmp");
        QVERIFY(skin.save(plain, "BMP"));
        const QByteArray name = QFile::encodeName(config.Root()) + "/sk\xE9n\xFF.bmp";
        QCOMPARE(::rename(QFile::encodeName(plain).constData(), name.constData()), 0);
        const QByteArray hive = TValues()
                                    .Set("UseSkin", Dword(1))
                                    .Set("SkinFileName", "hex(1):" + name.toHex(','))
                                    .Text();
        QVERIFY(config.WriteHive(hive));

        QVERIFY(program.Start());
        QCOMPARE(program.BoxTexts(), QStringList());
        QCOMPARE(ToSystemBytes(FOption->ESkin->Text()), name);
        QCOMPARE(FMain->BLRIREzura->BaseBitmap()->Image(), skin);

        FMain->Close();
        QVERIFY(Application->Terminated());
        QCOMPARE(config.ReadHive(), hive);
    }

    // A close cut short at any replace of the file, as a crash there would
    // cut it, leaves the file from before the close or the one the close
    // meant to leave, never some values of each and never no file; and a
    // file that did not parse is still there until its replacement is.
    void closeCutShortLeavesOldOrNewFile_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<int>("cut"); // the replace that the crash comes at, from 1
        const QByteArray corrupt = TValues().Set("UseSkin", "dword:zz").Text() +
                                   "[HKEY_CURRENT_USER\\Software\\Other]\n\"A\"=\"b\"\n";
        for (int cut = 1; cut <= 7; ++cut) {
            QTest::addRow("replace %d", cut) << Hive(Example) << cut;
        }
        QTest::newRow("a file that does not parse, its first replace") << corrupt << 1;
    }
    void closeCutShortLeavesOldOrNewFile() {
        QFETCH(QByteArray, before);
        QFETCH(int, cut);
        TProgramFixture program(before, Quarter);
        QVERIFY(program.Start());
        FMain->show();
        FMain->SetLeft(7);
        FMain->SetTop(8);
        FMain->Timer1->SetInterval(9);
        int replaces = 0;
        THiveFile::SetBeforeReplaceHook(
            [&replaces, cut](const QString&) { return ++replaces != cut; });

        FMain->Close();
        THiveFile::SetBeforeReplaceHook({});
        QVERIFY(QFile::exists(program.Config().HivePath()));
        const QByteArray after = program.Config().ReadHive();
        const std::optional<THive> hive = ParseHive(after);
        const auto value = [&hive](const char* name) {
            const std::optional<TRegValue> found =
                hive->FindValue(QStringLiteral("HKEY_CURRENT_USER\\Software\\qel\\RIREzura"),
                                QString::fromLatin1(name));
            return found ? found->Data : QByteArray();
        };
        if (after != before) {
            QVERIFY2(hive, after.constData());
            QCOMPARE(value("FMain->Left"), DwordData(7));
            QCOMPARE(value("FMain->Top"), DwordData(8));
            QCOMPARE(value("Interval"), DwordData(9));
            QVERIFY(Application->Terminated());
        } else {
            QVERIFY(!Application->Terminated());
        }
        qInfo("%d replaces", replaces);
    }

    // A start over a file with a broken line uses what the other lines
    // hold, and the close writes back those values, not the defaults of the
    // values that start-up skipped; the broken line's value, which the file
    // no longer held, comes at the end.
    void closeAfterABrokenLineKeepsWhatParsed() {
        TProgramFixture program({}, Quarter);
        const TValues stored = TValues()
                                   .Set("FMain->Top", Dword(200))
                                   .Set("Interval", Dword(500))
                                   .Set("fsStayOnTop", Dword(0));
        program.Config().WriteHive(TValues(stored).Set("FMain->Left", "dword:0000006g").Text());
        QVERIFY(program.Start());
        QCOMPARE(program.Boxes.size(), 1);
        QCOMPARE(FMain->Top(), 200);
        QCOMPARE(FMain->Timer1->Interval(), 500u);
        QCOMPARE(FMain->FormStyle(), fsNormal);

        FMain->Close();
        QVERIFY(Application->Terminated());
        QCOMPARE(program.Boxes.size(), 1);
        QCOMPARE(program.Config().ReadHive(),
                 TValues(stored).Drop("FMain->Left").Set("FMain->Left", Dword(320)).Text());
    }

    // A read that failed at start with the sampling stopped: no tick comes
    // to change the root; the close still writes into the settings key
    // itself, and every stored value.
    void closeAfterAFailedReadWritesTheSettingsKey() {
        TProgramFixture program({}, Quarter);
        program.Config().WriteHive(
            TValues().Set("Interval", "dword:00000000").Drop("fsStayOnTop").Text());
        QVERIFY(program.Start());
        QCOMPARE(program.BoxTexts(),
                 QStringList{StripRead(GetFailed("fsStayOnTop"))
                                 .replace(QStringLiteral("@HIVE@"), program.Config().HivePath())});
        QCOMPARE(FMain->Timer1->Interval(), 0u);

        FMain->Close();
        QCOMPARE(program.Config().ReadHive(), TValues()
                                                  .Set("Interval", "dword:00000000")
                                                  .Drop("fsStayOnTop")
                                                  .Set("fsStayOnTop", "dword:00000001")
                                                  .Text());
        QVERIFY(Application->Terminated());
    }

    // A box held open while the strip's timer ticks several times: the
    // close it comes from still writes every stored value and ends. The file was
    // replaced by one that cannot be understood while the strip ran, so the
    // close tells of it, and keeps the original aside.
    void boxHeldAcrossTicksLetsTheCloseComplete() {
        TProgramFixture program(Hive(Example), Quarter);
        QVERIFY(program.Start());
        FMain->show();
        int ticks = 0;
        const TNotifyEvent tick = FMain->Timer1->OnTimer();
        FMain->Timer1->SetOnTimer([&ticks, tick](QObject* sender) {
            ++ticks;
            tick(sender);
        });
        FMain->Timer1->SetInterval(10);
        // The box stays until three ticks have come and gone under it.
        int ticksUnderBoxes = 0;
        bool held = true;
        const TMessageBoxHook collect = SetMessageBoxHook({});
        SetMessageBoxHook([&](TMessageBoxKind kind, const QString& caption, const QString& text) {
            collect(kind, caption, text);
            const int before = ticks;
            held = WaitUntil([&] { return ticks >= before + 3; }, 20000) && held;
            ticksUnderBoxes += ticks - before;
            return true;
        });
        QVERIFY(program.Config().WriteHive("not a settings file\n"));

        FMain->Close();
        QVERIFY2(held, qPrintable(QStringLiteral("%1 ticks under the boxes").arg(ticksUnderBoxes)));
        QCOMPARE(program.BoxTexts(), QStringList{QString(NotParsed).replace(
                                         QStringLiteral("@HIVE@"), program.Config().HivePath())});
        QCOMPARE(program.Config().ReadHive(), TValues().Set("Interval", Dword(10)).Text());
        const QStringList aside =
            program.Config().FolderEntries().filter(QStringLiteral("user.reg.corrupt-"));
        QCOMPARE(aside.size(), 1);
        QCOMPARE(ReadFileBytes(program.Config().Folder() + QLatin1Char('/') + aside.first()),
                 QByteArray("not a settings file\n"));
        QVERIFY(!UMain::Reg);
        QVERIFY(Application->Terminated());
    }

    // A close that comes while a tick's box is open (a session's close
    // request reaches the strip through any box) ends the tick there: the
    // tick's next figure is not read with a registry object the close has
    // released.
    void closeInsideATicksBoxEndsTheTick() {
        TProgramFixture program({}, Quarter);
        QVERIFY(program.Start());
        FMain->show();
        const QString freePages = FMain->BLFreePhysical->Caption();
        TPerfStats::SetProcessSourceFolder(GarbledStat);
        bool closed = false;
        const TMessageBoxHook collect = SetMessageBoxHook({});
        SetMessageBoxHook([&](TMessageBoxKind kind, const QString& caption, const QString& text) {
            collect(kind, caption, text);
            if (!closed) {
                closed = true;
                FMain->Close();
            }
            return true;
        });
        FMain->Timer1->SetInterval(10);

        QTRY_VERIFY(Application->Terminated());
        QCOMPARE(program.BoxTexts(),
                 QStringList({GetFailed("KERNEL\\RIREzura"), GetFailed("KERNEL\\RIREzura")}));
        QCOMPARE(program.Config().ReadHive(), TValues(Defaults).Set("Interval", Dword(10)).Text());
        QCOMPARE(FMain->BLFreePhysical->Caption(), freePages);
        QVERIFY(!UMain::Reg);
    }

    // The statistics' stop reading that fails at the close, when /proc/stat
    // has become empty or garbled: its error is reported and the close goes
    // on, with the settings written, to the end.
    void closeGoesOnWhenTheStopReadingFails_data() {
        QTest::addColumn<QString>("proc");
        QTest::newRow("empty /proc/stat") << EmptyStat;
        QTest::newRow("garbled /proc/stat") << GarbledStat;
    }
    void closeGoesOnWhenTheStopReadingFails() {
        QFETCH(QString, proc);
        TProgramFixture program({}, Quarter);
        QVERIFY(program.Start());
        FMain->show();
        QCOMPARE(FMain->BLRIREzura->Caption(), QStringLiteral("25"));
        TPerfStats::SetProcessSourceFolder(proc);

        FMain->Close();
        QCOMPARE(program.BoxTexts(), QStringList{GetFailed("KERNEL\\RIREzura")});
        QCOMPARE(program.Config().ReadHive(), Hive(Defaults));
        QCOMPARE(FMain->BLRIREzura->Caption(), QStringLiteral("25"));
        QVERIFY(!UMain::Reg);
        QVERIFY(Application->Terminated());
    }
};

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
