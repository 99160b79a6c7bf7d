#include "support/SettingsFixture.h"

#include <QtTest>

namespace {
// Captured /proc files that make the start reading 25; and a folder that is
// not there, so that no statistics key opens and the stop shows its text.
const QString Quarter = QStringLiteral(LUMETTA_FIXTURES "/proc-quarter");
const QString NoStatistics = QStringLiteral("/nonexistent/proc");

const QByteArray Head = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\qel\\RIREzura]\n";

// The settings key with these value lines, as the hive file spells it.
QByteArray Hive(const QByteArrayList& lines) {
    QByteArray text = Head;
    for (const QByteArray& line : lines) {
        text += line + '\n';
    }
    return text + '\n';
}

// The six values as a close leaves them with the strip at (100, 50), an
// interval of 500, always on top, the skin box unchecked and "none".
const QByteArrayList Example = {
    "\"FMain->Left\"=dword:00000064", "\"FMain->Top\"=dword:00000032",
    "\"Interval\"=dword:000001f4",    "\"fsStayOnTop\"=dword:00000001",
    "\"UseSkin\"=dword:00000000",     "\"SkinFileName\"=\"none\"",
};

// The same for a first run closed untouched.
const QByteArrayList Defaults = {
    "\"FMain->Left\"=dword:00000140", "\"FMain->Top\"=dword:00000140",
    "\"Interval\"=dword:000003e8",    "\"fsStayOnTop\"=dword:00000001",
    "\"UseSkin\"=dword:00000000",     "\"SkinFileName\"=\"none\"",
};

// The example changed value by value.
class TValues {
public:
    explicit TValues(QByteArrayList lines = Example) : FLines(std::move(lines)) {}
    TValues& Set(const QByteArray& name, const QByteArray& data) {
        const qsizetype at = IndexOf(name);
        const QByteArray line = '"' + name + "\"=" + data;
        if (at < 0) {
            FLines << line;
        } else {
            FLines[at] = line;
        }
        return *this;
    }
    TValues& Drop(const QByteArray& name) {
        FLines.removeAt(IndexOf(name));
        return *this;
    }
    QByteArray Text() const { return Hive(FLines); }

private:
    qsizetype IndexOf(const QByteArray& name) const {
        for (qsizetype i = 0; i < FLines.size(); ++i) {
            if (FLines[i].startsWith('"' + name + "\"=")) {
                return i;
            }
        }
        return -1;
    }
    QByteArrayList FLines;
};

QString GetFailed(const char* name) {
    return QStringLiteral("'%1' の取得に失敗しました.").arg(QLatin1String(name));
}
QString BadType(const char* name) {
    return QStringLiteral("'%1' のﾃﾞｰﾀ型が不正です.").arg(QLatin1String(name));
}
QString SetFailed(const QString& name) {
    return QStringLiteral("'%1' の設定に失敗しました.").arg(name);
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool Skinned() {
    return FMain->Image1->Picture()->Bitmap()->Image().pixel(0, 0) ==
           TSettingsProgram::SkinBackground;
}
} // namespace

// The settings the monitor window and the options dialog read while they are
// made, and the six values the monitor's close writes, over hive files set up
// for each case.
class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void startReads_data() {
        QTest::addColumn<QByteArray>("hive"); // null: no file at all
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("top");
        QTest::addColumn<quint32>("interval");
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<bool>("useSkin");
        QTest::addColumn<QString>("skinFile"); // @SKIN@: the valid skin's path
        QTest::addColumn<bool>("started");     // the statistics' start reading shows
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<bool>("ended"); // an error ended the start-up

        const QStringList none;
        QTest::newRow("first start: no file") << QByteArray() << 320 << 320 << 1000u << true
                                              << false << "none" << true << none << false;
        QTest::newRow("a file without the settings key")
            << QByteArray("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\qel\\Other]\n\"A\"=\"b\"\n\n")
            << 320 << 320 << 1000u << true << false << "none" << true << none << false;
        QTest::newRow("a file that does not parse reads as no key")
            << QByteArray("Left=100\n") << 320 << 320 << 1000u << true << false << "none" << true
            << none << false;
        QTest::newRow("all six") << TValues().Text() << 100 << 50 << 500u << true << false << "none"
                                 << true << none << false;
        QTest::newRow("ordinary window")
            << TValues().Set("fsStayOnTop", "dword:00000000").Text() << 100 << 50 << 500u << false
            << false << "none" << true << none << false;
        QTest::newRow("any non-zero flag is true; the skin loads")
            << TValues()
                   .Set("fsStayOnTop", "dword:00000002")
                   .Set("UseSkin", "dword:80000000")
                   .Set("SkinFileName", "\"@SKIN@\"")
                   .Text()
            << 100 << 50 << 500u << true << true << "@SKIN@" << true << none << false;
        // The screen is 800 by 800: one corner pixel of the strip on it.
        QTest::newRow("partly off the screen, applied as read")
            << TValues()
                   .Set("FMain->Left", "dword:ffffff2f")
                   .Set("FMain->Top", "dword:0000031f")
                   .Text()
            << -209 << 799 << 500u << true << false << "none" << true << none << false;
        QTest::newRow("off every screen, brought onto the nearest")
            << TValues()
                   .Set("FMain->Left", "dword:fffffe0c")
                   .Set("FMain->Top", "dword:00001388")
                   .Text()
            << 0 << 782 << 500u << true << false << "none" << true << none << false;
        QTest::newRow("interval 0 stops the sampling")
            << TValues().Set("Interval", "dword:00000000").Text() << 100 << 50 << 0u << true
            << false << "none" << true << none << false;
        QTest::newRow("largest interval")
            << TValues().Set("Interval", "dword:ffffffff").Text() << 100 << 50 << 0xFFFFFFFFu
            << true << false << "none" << true << none << false;
        QTest::newRow("empty file name")
            << TValues().Set("SkinFileName", "\"\"").Text() << 100 << 50 << 500u << true << false
            << "" << true << none << false;
        QTest::newRow("file name absent") << TValues().Drop("SkinFileName").Text() << 100 << 50
                                          << 500u << true << false << "" << true << none << false;

        // A failed read skips the rest of the creation handler: the values
        // after it keep the form's own (195, 101, 1000 ms, on top), which
        // these files would all change, and the statistics do not start. The
        // dialog reads its two all the same.
        const TValues ordinary = TValues().Set("fsStayOnTop", "dword:00000000");
        QTest::newRow("FMain->Left absent")
            << TValues(ordinary).Drop("FMain->Left").Text() << 195 << 101 << 1000u << true << false
            << "none" << false << QStringList{GetFailed("FMain->Left")} << false;
        QTest::newRow("FMain->Top absent")
            << TValues(ordinary).Drop("FMain->Top").Text() << 100 << 101 << 1000u << true << false
            << "none" << false << QStringList{GetFailed("FMain->Top")} << false;
        QTest::newRow("Interval absent")
            << TValues(ordinary).Drop("Interval").Text() << 100 << 50 << 1000u << true << false
            << "none" << false << QStringList{GetFailed("Interval")} << false;
        QTest::newRow("fsStayOnTop absent")
            << TValues(ordinary).Drop("fsStayOnTop").Text() << 100 << 50 << 500u << true << false
            << "none" << false << QStringList{GetFailed("fsStayOnTop")} << false;
        QTest::newRow("FMain->Left a string")
            << TValues(ordinary).Set("FMain->Left", "\"100\"").Text() << 195 << 101 << 1000u << true
            << false << "none" << false << QStringList{BadType("FMain->Left")} << false;
        QTest::newRow("Interval binary")
            << TValues(ordinary).Set("Interval", "hex:f4,01,00,00").Text() << 100 << 50 << 1000u
            << true << false << "none" << false << QStringList{BadType("Interval")} << false;
        QTest::newRow("fsStayOnTop longer than four bytes")
            << TValues(ordinary).Set("fsStayOnTop", "hex:00,00,00,00,00").Text() << 100 << 50
            << 500u << true << false << "none" << false << QStringList{GetFailed("fsStayOnTop")}
            << false;

        // A failed read in the dialog's constructor ends the start-up.
        QTest::newRow("UseSkin absent")
            << TValues().Drop("UseSkin").Text() << 100 << 50 << 500u << true << false << "" << true
            << QStringList{GetFailed("UseSkin")} << true;
        QTest::newRow("UseSkin a string")
            << TValues().Set("UseSkin", "\"1\"").Text() << 100 << 50 << 500u << true << false << ""
            << true << QStringList{BadType("UseSkin")} << true;
        QTest::newRow("SkinFileName not a string, skin on")
            << TValues()
                   .Set("UseSkin", "dword:00000001")
                   .Set("SkinFileName", "dword:00000001")
                   .Text()
            << 100 << 50 << 500u << true << false << "" << true
            << QStringList{BadType("SkinFileName")} << true;
    }
    void startReads() {
        QFETCH(QByteArray, hive);
        QFETCH(int, left);
        QFETCH(int, top);
        QFETCH(quint32, interval);
        QFETCH(bool, onTop);
        QFETCH(bool, useSkin);
        QFETCH(QString, skinFile);
        QFETCH(bool, started);
        QFETCH(QStringList, boxes);
        QFETCH(bool, ended);

        TSettingsProgram program(Quarter);
        QVERIFY(program.IsValid());
        if (!hive.isNull()) {
            program.WriteHive(hive);
        }
        const QByteArray before = program.ReadHive();
        const QStringList entries = program.ConfigEntries();

        QCOMPARE(program.Start(), !ended);
        QCOMPARE(program.Boxes, boxes);
        QCOMPARE(FMain->Left(), left);
        QCOMPARE(FMain->Top(), top);
        QCOMPARE(FMain->Timer1->Interval(), interval);
        QCOMPARE(FMain->Timer1->Running(), interval != 0);
        QCOMPARE(FMain->FormStyle(), onTop ? fsStayOnTop : fsNormal);
        QCOMPARE(FMain->ontop->Checked(), onTop);
        QCOMPARE(FMain->BLRIREzura->Caption(),
                 started ? QStringLiteral("25") : QStringLiteral("123"));
        if (ended) {
            QCOMPARE(FOption, nullptr);
        } else {
            QCOMPARE(FOption->CBSkin->isChecked(), useSkin);
            QCOMPARE(FOption->ESkin->text(),
                     skinFile == QLatin1String("@SKIN@") ? program.SkinPath() : skinFile);
        }
        QCOMPARE(Skinned(), useSkin && !ended);

        // Reading never writes: no key, no folder, no lock, no file kept aside.
        QCOMPARE(program.ReadHive(), before);
        QCOMPARE(program.ConfigEntries(), entries);
    }

    void closeWritesTheSixValues_data() {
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
            << Hive({"\"FMain->Left\"=dword:fffffffb", "\"FMain->Top\"=dword:000007d0",
                     "\"Interval\"=dword:00000000", "\"fsStayOnTop\"=dword:00000000",
                     "\"UseSkin\"=dword:00000001", "\"SkinFileName\"=\"C:\\\\a \\\"b\\\".bmp\""});
        QTest::newRow("largest interval, empty file name")
            << 0 << 0 << 0xFFFFFFFFu << true << false << "" << QByteArray()
            << Hive({"\"FMain->Left\"=dword:00000000", "\"FMain->Top\"=dword:00000000",
                     "\"Interval\"=dword:ffffffff", "\"fsStayOnTop\"=dword:00000001",
                     "\"UseSkin\"=dword:00000000", "\"SkinFileName\"=\"\""});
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
    void closeWritesTheSixValues() {
        QFETCH(int, left);
        QFETCH(int, top);
        QFETCH(quint32, interval);
        QFETCH(bool, onTop);
        QFETCH(bool, useSkin);
        QFETCH(QString, skinFile);
        QFETCH(QByteArray, meanwhile);
        QFETCH(QByteArray, hive);

        TSettingsProgram program(Quarter);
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
        FOption->CBSkin->setChecked(useSkin);
        FOption->ESkin->setText(skinFile);
        if (!meanwhile.isNull()) {
            program.WriteHive(meanwhile);
        }

        FMain->Close();
        QCOMPARE(program.Boxes, QStringList());
        QCOMPARE(program.ReadHive(), hive);
        QVERIFY(!UMain::Reg);
        QVERIFY(Application->Terminated());
    }

    // A key that cannot be opened or made skips its value without a word;
    // every value is tried and the handler runs to its end.
    void closeSkipsValuesWhoseKeyCannotBeMade_data() {
        QTest::addColumn<bool>("configHomeIsAFile");
        QTest::newRow("the config home is a file") << true;
        QTest::newRow("every change refused") << false;
    }
    void closeSkipsValuesWhoseKeyCannotBeMade() {
        QFETCH(bool, configHomeIsAFile);
        TSettingsProgram program(NoStatistics);
        QVERIFY(program.Start());
        int tries = 0;
        if (configHomeIsAFile) {
            QFile file(program.ConfigHome());
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            THiveFile::SetBeforeReplaceHook([&tries](const QString&) {
                ++tries;
                return false;
            });
        }

        FMain->Close();
        QCOMPARE(program.Boxes, QStringList());
        QVERIFY(!QFile::exists(program.HivePath()));
        QCOMPARE(tries, configHomeIsAFile ? 0 : 6);
        // The statistics stop ran, then the release.
        QCOMPARE(FMain->BLRIREzura->Caption(), QStringLiteral("cannot read"));
        QVERIFY(!UMain::Reg);
        QVERIFY(Application->Terminated());
    }

    // A write the system refuses stops the handler there: what came before
    // it is on disk, nothing after it runs, and the program runs on. The next
    // close runs the handler again from its beginning.
    void refusedWriteStopsTheCloseUntilTheNext_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("before"); // values written before it
        const QStringList names = {"FMain->Left", "FMain->Top", "Interval",
                                   "fsStayOnTop", "UseSkin",    "SkinFileName"};
        for (int i = 0; i < names.size(); ++i) {
            QTest::newRow(qPrintable(names[i])) << names[i] << i;
        }
    }
    void refusedWriteStopsTheCloseUntilTheNext() {
        QFETCH(QString, name);
        QFETCH(int, before);
        TSettingsProgram program(NoStatistics);
        QVERIFY(program.Start());
        FMain->show();
        // The key is there already, so each value's key opens without a write.
        program.WriteHive(Hive({}));
        const QByteArray refused = '"' + name.toUtf8() + "\"=";
        THiveFile::SetBeforeReplaceHook(
            [refused](const QString& newFile) { return !ReadFile(newFile).contains(refused); });

        FMain->Close();
        QCOMPARE(program.Boxes, QStringList{SetFailed(name)});
        QCOMPARE(program.ReadHive(), Hive(Defaults.mid(0, before)));
        QCOMPARE(FMain->BLRIREzura->Caption(), QStringLiteral("123"));
        QVERIFY(UMain::Reg);
        QVERIFY(!Application->Terminated());
        QVERIFY(FMain->isVisible());

        // No tick came between the two closes to close the key the failed
        // write left open.
        THiveFile::SetBeforeReplaceHook({});
        FMain->Close();
        QCOMPARE(program.Boxes.size(), 1);
        QCOMPARE(program.ReadHive(), Hive(Defaults));
        QCOMPARE(FMain->BLRIREzura->Caption(), QStringLiteral("cannot read"));
        QVERIFY(!UMain::Reg);
        QVERIFY(Application->Terminated());
    }

    // A read that failed at start with the sampling stopped leaves the key
    // open, as no tick comes to change the root; the close still writes into
    // the settings key itself.
    void closeAfterAFailedReadWritesTheSettingsKey() {
        TSettingsProgram program(Quarter);
        program.WriteHive(TValues().Set("Interval", "dword:00000000").Drop("fsStayOnTop").Text());
        QVERIFY(program.Start());
        QCOMPARE(program.Boxes, QStringList{GetFailed("fsStayOnTop")});
        QCOMPARE(FMain->Timer1->Interval(), 0u);

        FMain->Close();
        QCOMPARE(program.ReadHive(), TValues()
                                         .Set("Interval", "dword:00000000")
                                         .Drop("fsStayOnTop")
                                         .Set("fsStayOnTop", "dword:00000001")
                                         .Text());
        QVERIFY(Application->Terminated());
    }
};

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
