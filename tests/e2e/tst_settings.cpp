// SPDX-License-Identifier: MIT
#include "EndToEndTest.h"
#include "registry/HiveText.h"
#include "support/Check.h"
#include "support/FileEvents.h"
#include "support/Files.h"
#include "support/ProcFiles.h"
#include "support/SettingsFile.h"
#include "support/SkinPictures.h"
#include "support/WaitUntil.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace SettingsFile;
using SkinPictures::ShippedRow;

namespace {
const QRgb White = qRgb(255, 255, 255);
// The lower band of the test's skin, which becomes the strip's background.
const QRgb SkinGreen = qRgb(0, 160, 0);

// The processor counters at the program's start, then a second sample: 25 %
// busy since boot at first, 47 % since boot at the second sample, and 75 %
// busy between the two.
const QByteArray FirstStat = ProcFiles::Stat(ProcFiles::QuarterBusy);
const QByteArray SecondStat = ProcFiles::Stat("800 0 50 900 50 0 0 0 0 0");
using ProcFiles::Meminfo;
} // namespace

// Settings on a real X server with openbox: the real binary with a HOME of its
// own, driven by the mouse and keyboard, its hive file read after it ends.
class TestSettings : public EndToEndTest {
    Q_OBJECT

    QStringList FolderEntries() const {
        return QDir(Folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                        QDir::Name);
    }

    // A skin bitmap: white glyph cells above, SkinGreen background below.
    QString WriteSkin() const {
        const QString path = FHome->filePath("skin.bmp");
        SkinPictures::TwoBands(White, SkinGreen).save(path, "BMP");
        return path;
    }

    QImage Strip(const LumettaProcess& lumetta) const {
        return FSession->Screenshot().copy(lumetta.Rect());
    }
    bool OnTop(const LumettaProcess& lumetta) const {
        return FSession->NetWmState(lumetta.WindowId()).contains("_NET_WM_STATE_ABOVE");
    }

    // Drags the strip by its background with the left button until its
    // corner is at the place given.
    void Drag(LumettaProcess& lumetta, const QPoint& to) const {
        const QPoint grip(200, 9);
        const QPoint from = lumetta.Rect().topLeft() + grip;
        const QPoint by = to + grip - from;
        Xdotool({"mousemove", QString::number(from.x()), QString::number(from.y())});
        Xdotool({"mousedown", "1"});
        for (int step = 1; step <= 4; ++step) {
            const QPoint at = from + by * step / 4;
            Xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
        }
        Xdotool({"mouseup", "1"});
        DESKTOP_TRY_COMPARE(lumetta.Rect().topLeft(), to);
    }

    void DismissWithReturn(const QString& window) const {
        Xdotool({"windowactivate", "--sync", window});
        DESKTOP_TRY_COMPARE(FSession->Tool("xdotool", {"getwindowfocus"}).trimmed(), window);
        Xdotool({"key", "Return"});
        DESKTOP_TRY_VERIFY(FSession->FindWindow("Lumetta", 0).isEmpty());
    }

    // Starts the program on a settings file it cannot use: one box says so,
    // and once it is dismissed the strip shows at the default place.
    void StartPastOneBoxWithDefaults(LumettaProcess& lumetta) {
        QVERIFY(lumetta.Launch());
        const QString box = ErrorBox(&lumetta);
        QVERIFY2(!box.isEmpty(), qPrintable(lumetta.Seen()));
        CHECKED(DismissWithReturn(box));
        QVERIFY2(lumetta.WaitForStrip(), qPrintable(lumetta.Seen()));
        DESKTOP_TRY_COMPARE(lumetta.Rect(), QRect(320, 320, 210, 18));
    }

private slots:
    void initTestCase() { UseSession(); }
    void init() { NewHome(); }
    void cleanup() { DropProgram(); }
    void cleanupTestCase() { StopSessions(); }

    // Nothing is read into being: the first close makes the file, and what
    // it writes is the state the first start had.
    void firstStartUsesTheDefaultsAndWritesOnlyAtClose() {
        LumettaProcess lumetta(*FSession, FHome->path());
        QVERIFY2(lumetta.Start(), qPrintable(lumetta.Seen()));
        DESKTOP_TRY_COMPARE(lumetta.Rect(), QRect(320, 320, 210, 18));
        DESKTOP_TRY_VERIFY(OnTop(lumetta));
        QVERIFY(!QFileInfo::exists(Folder()));

        QVERIFY(lumetta.ChooseMenuItem(TStripMenu::Close));
        CHECKED(ExpectExitCodeZero(lumetta));
        QCOMPARE(ReadHive(), Hive(Defaults));
    }

    void closeSavesWhatTheUserSetAndTheNextStartRestoresIt() {
        {
            LumettaProcess lumetta(*FSession, FHome->path());
            QVERIFY2(lumetta.Start(), qPrintable(lumetta.Seen()));
            DESKTOP_TRY_COMPARE(lumetta.Rect(), QRect(320, 320, 210, 18));
            CHECKED(Drag(lumetta, QPoint(100, 50)));

            // "オプション", by mouse: Return's release would reach the dialog's
            // interval field and apply it at once.
            QVERIFY(lumetta.ClickMenuItem(TStripMenu::Options));
            const QString dialog = lumetta.WaitForWindow("lumetta ver 2.0");
            QVERIFY2(!dialog.isEmpty(), qPrintable(lumetta.Seen()));
            DESKTOP_TRY_COMPARE(FSession->Tool("xdotool", {"getwindowfocus"}).trimmed(), dialog);
            Xdotool({"key", "ctrl+a"});
            Xdotool({"type", "500"});
            Xdotool({"key", "Return"});
            DESKTOP_TRY_VERIFY(FSession->FindWindow("lumetta ver 2.0", 0).isEmpty());

            QVERIFY(lumetta.ChooseMenuItem(TStripMenu::Close));
            CHECKED(ExpectExitCodeZero(lumetta));
            QCOMPARE(ReadHive(), Hive(Example));
        }

        // The next run shows that state and, closed untouched, writes it again.
        LumettaProcess lumetta(*FSession, FHome->path());
        QVERIFY2(lumetta.Start(), qPrintable(lumetta.Seen()));
        DESKTOP_TRY_COMPARE(lumetta.Rect(), QRect(100, 50, 210, 18));
        DESKTOP_TRY_VERIFY(OnTop(lumetta));
        QVERIFY(lumetta.ChooseMenuItem(TStripMenu::Close));
        CHECKED(ExpectExitCodeZero(lumetta));
        QCOMPARE(ReadHive(), Hive(Example));
    }

    void stayOnTopOffStartsAnOrdinaryWindow() {
        CHECKED(WriteHive(TValues().Set("fsStayOnTop", Dword(0)).Text()));
        LumettaProcess lumetta(*FSession, FHome->path());
        QVERIFY2(lumetta.Start(), qPrintable(lumetta.Seen()));
        DESKTOP_TRY_COMPARE(lumetta.Rect(), QRect(100, 50, 210, 18));
        // Managed by now: the window manager has taken the taskbar state.
        DESKTOP_TRY_VERIFY(
            FSession->NetWmState(lumetta.WindowId()).contains("_NET_WM_STATE_SKIP_TASKBAR"));
        QVERIFY(!OnTop(lumetta));

        // The menu item was unchecked: choosing it checks it and puts the
        // window on top.
        QVERIFY(lumetta.ChooseMenuItem(TStripMenu::OnTop));
        DESKTOP_TRY_VERIFY(lumetta.FindStripAgain() && OnTop(lumetta));
    }

    // Whether the statistics started shows in the first tick's processor
    // usage: after a start reading it is the usage since that reading, without
    // one the usage since boot. The counters move once, after the moment the
    // start reading would have been taken and before the first tick.
    void failedReadKeepsTheFormsStateAndSkipsTheStatisticsStart_data() {
        QTest::addColumn<QByteArray>("hive");
        QTest::addColumn<bool>("errorBox");
        QTest::addColumn<QPoint>("place");
        QTest::addColumn<QByteArray>("usage");

        QTest::newRow("every value read: the statistics start")
            << TValues().Set("Interval", Dword(1000)).Text() << false << QPoint(100, 50)
            << QByteArray("75");
        // Each value after Left would change what shows: the place, no
        // sampling at all, an ordinary window.
        QTest::newRow("FMain->Left absent: they do not")
            << TValues()
                   .Drop("FMain->Left")
                   .Set("Interval", Dword(0))
                   .Set("fsStayOnTop", Dword(0))
                   .Text()
            << true << QPoint(195, 101) << QByteArray("47");
    }
    void failedReadKeepsTheFormsStateAndSkipsTheStatisticsStart() {
        QFETCH(QByteArray, hive);
        QFETCH(bool, errorBox);
        QFETCH(QPoint, place);
        QFETCH(QByteArray, usage);
        const QString problem = LumettaProcess::MountNamespaceProblem();
        if (!problem.isEmpty()) {
            QSKIP(qPrintable(problem));
        }
        CHECKED(WriteHive(hive));
        QTemporaryDir proc;
        const QString stat = proc.filePath("stat");
        const QString meminfo = proc.filePath("meminfo");

        // The first tick comes a full period after the timer is made, which
        // is after the launch; a start slower than that is tried again.
        std::unique_ptr<LumettaProcess> lumetta;
        bool beforeTheFirstTick = false;
        for (int attempt = 0; attempt < 5 && !beforeTheFirstTick; ++attempt) {
            QVERIFY(WriteFileBytes(stat, FirstStat));
            QVERIFY(WriteFileBytes(meminfo, Meminfo(4194304)));
            lumetta = std::make_unique<LumettaProcess>(*FSession, FHome->path());
            QElapsedTimer clock;
            clock.start();
            QVERIFY2(lumetta->Launch(proc.path()), qPrintable(lumetta->Seen()));
            // The box comes up inside the creation handler, the strip after it.
            const bool up = errorBox ? !ErrorBox(lumetta.get()).isEmpty() : lumetta->WaitForStrip();
            QVERIFY2(up, qPrintable(lumetta->Seen()));
            QVERIFY(WriteFileBytes(stat, SecondStat));
            beforeTheFirstTick = clock.elapsed() < 1000;
            if (!beforeTheFirstTick) {
                if (errorBox) {
                    CHECKED(DismissWithReturn(ErrorBox(lumetta.get())));
                }
                lumetta.reset();
            }
        }
        if (!beforeTheFirstTick) {
            QSKIP("the program never came up within its first sampling period; too busy here");
        }
        if (errorBox) {
            CHECKED(DismissWithReturn(ErrorBox(lumetta.get())));
            QVERIFY2(lumetta->WaitForStrip(), qPrintable(lumetta->Seen()));
        }
        DESKTOP_TRY_COMPARE(lumetta->Rect(), QRect(place, QSize(210, 18)));
        DESKTOP_TRY_VERIFY(OnTop(*lumetta));

        const QImage expected = ShippedRow(usage);
        DESKTOP_TRY_COMPARE(Strip(*lumetta).copy(30, 0, expected.width(), 18), expected);
        // Sampling goes on every second: a new memory figure shows.
        const QImage pages = ShippedRow("1,048,576");
        DESKTOP_TRY_COMPARE(Strip(*lumetta).copy(104, 0, pages.width(), 18), pages);
        QVERIFY(WriteFileBytes(meminfo, Meminfo(2097152)));
        const QImage fewer = ShippedRow("524,288");
        DESKTOP_TRY_COMPARE(Strip(*lumetta).copy(104, 0, fewer.width(), 18), fewer);
        QCOMPARE(Strip(*lumetta).copy(30, 0, expected.width(), 18), expected);
    }

    // A stored place that shows no pixel of the strip (a monitor unplugged
    // since) brings it onto the screen; any pixel on the screen keeps it.
    void startPlaceOffEveryScreen_data() {
        QTest::addColumn<QPoint>("stored");
        QTest::addColumn<QPoint>("place");
        QTest::newRow("far above and left") << QPoint(-5000, -5000) << QPoint(0, 0);
        QTest::newRow("right of the screen") << QPoint(1500, 300) << QPoint(814, 300);
        QTest::newRow("below the screen") << QPoint(100, 768) << QPoint(100, 750);
        // Openbox (3.6) itself keeps a little more than 20 pixels of a window
        // on the screen, so the part on it is larger here.
        QTest::newRow("sixty pixels on the left edge") << QPoint(-150, 100) << QPoint(-150, 100);
        QTest::newRow("one row on the bottom edge") << QPoint(500, 767) << QPoint(500, 767);
    }
    void startPlaceOffEveryScreen() {
        QFETCH(QPoint, stored);
        QFETCH(QPoint, place);
        CHECKED(WriteHive(TValues()
                              .Set("FMain->Left", Dword(stored.x()))
                              .Set("FMain->Top", Dword(stored.y()))
                              .Text()));
        LumettaProcess lumetta(*FSession, FHome->path());
        QVERIFY2(lumetta.Start(), qPrintable(lumetta.Seen()));
        DESKTOP_TRY_COMPARE(lumetta.Rect(), QRect(place, QSize(210, 18)));
        QVERIFY(FSession->WindowShown(lumetta.WindowId()));
    }

    // MemFree gone from /proc/meminfo for a while: one error box, however
    // many ticks fail, and the figure moves again once it is back.
    void failedReadsRecover() {
        const QString problem = LumettaProcess::MountNamespaceProblem();
        if (!problem.isEmpty()) {
            QSKIP(qPrintable(problem));
        }
        CHECKED(WriteHive(TValues().Set("Interval", Dword(200)).Text()));
        QTemporaryDir proc;
        QVERIFY(WriteFileBytes(proc.filePath("stat"), FirstStat));
        QVERIFY(WriteFileBytes(proc.filePath("meminfo"), Meminfo(4194304)));
        LumettaProcess lumetta(*FSession, FHome->path());
        QVERIFY2(lumetta.Start(proc.path()), qPrintable(lumetta.Seen()));
        const QImage pages = ShippedRow("1,048,576");
        DESKTOP_TRY_COMPARE(Strip(lumetta).copy(104, 0, pages.width(), 18), pages);

        QVERIFY(WriteFileBytes(proc.filePath("meminfo"), Meminfo(std::nullopt)));
        const QString box = ErrorBox(&lumetta);
        QVERIFY(!box.isEmpty());
        // Ten periods more of failed reads bring no second box.
        QTest::qWait(2000);
        QCOMPARE(FSession->VisibleWindowsOfPid(lumetta.Process().processId()).size(), 2);
        CHECKED(DismissWithReturn(box));

        QVERIFY(WriteFileBytes(proc.filePath("meminfo"), Meminfo(2097152)));
        const QImage fewer = ShippedRow("524,288");
        DESKTOP_TRY_COMPARE(Strip(lumetta).copy(104, 0, fewer.width(), 18), fewer);
        QVERIFY(FSession->FindWindow("Lumetta", 0).isEmpty());
    }

    void skinLoadsAtStartWhenAsked() {
        CHECKED(WriteHive(TValues()
                              .Set("UseSkin", Dword(1))
                              .Set("SkinFileName", '"' + QFile::encodeName(WriteSkin()) + '"')
                              .Text()));
        LumettaProcess lumetta(*FSession, FHome->path());
        QVERIFY2(lumetta.Start(), qPrintable(lumetta.Seen()));
        DESKTOP_TRY_COMPARE(lumetta.Rect(), QRect(100, 50, 210, 18));
        DESKTOP_TRY_COMPARE(Strip(lumetta).pixel(209, 0), SkinGreen);
        const QImage strip = Strip(lumetta);
        QCOMPARE(strip.pixel(205, 17), SkinGreen);
        QCOMPARE(strip.pixel(2, 9), SkinGreen);
        // The figures are drawn with the skin's glyphs, white cells here.
        QCOMPARE(strip.pixel(31, 9), White);
        QCOMPARE(strip.pixel(105, 9), White);
    }

    // A skin setting missing or of another type is reported, each in its
    // box, and the program starts with the value's default; the close then
    // writes every value and mends the file. With the skin box checked,
    // the default name "none" is no file, which a box of its own says.
    void unreadableSkinSettingsAreReportedAndTheStartGoesOn_data() {
        QTest::addColumn<QByteArray>("hive");
        QTest::addColumn<int>("boxes");
        QTest::addColumn<QByteArray>("mended");

        // A value the file lacked is added at its end.
        const QByteArray added = TValues().Drop("UseSkin").Set("UseSkin", Dword(0)).Text();
        QTest::newRow("UseSkin absent") << TValues().Drop("UseSkin").Text() << 1 << added;
        QTest::newRow("UseSkin a string")
            << TValues().Set("UseSkin", "\"1\"").Text() << 1 << Hive(Example);
        QTest::newRow("SkinFileName not a string, skin off")
            << TValues().Set("SkinFileName", Dword(1)).Text() << 1 << Hive(Example);
        QTest::newRow("SkinFileName not a string, skin on")
            << TValues().Set("UseSkin", Dword(1)).Set("SkinFileName", Dword(1)).Text() << 2
            << TValues().Set("UseSkin", Dword(1)).Text();
        QTest::newRow("neither readable")
            << TValues().Drop("UseSkin").Set("SkinFileName", "hex:01").Text() << 2 << added;
    }
    void unreadableSkinSettingsAreReportedAndTheStartGoesOn() {
        QFETCH(QByteArray, hive);
        QFETCH(int, boxes);
        QFETCH(QByteArray, mended);
        CHECKED(WriteHive(hive));
        LumettaProcess lumetta(*FSession, FHome->path());
        QVERIFY(lumetta.Launch());
        for (int shown = 1; shown <= boxes; ++shown) {
            const QString box = ErrorBox(&lumetta);
            QVERIFY2(!box.isEmpty(),
                     qPrintable(QStringLiteral("box %1: ").arg(shown) + lumetta.Seen()));
            // Start-up waits on each box: the strip is not up yet.
            QCOMPARE(FSession->VisibleWindowsOfPid(lumetta.Process().processId()),
                     QStringList{box});
            Xdotool({"windowactivate", "--sync", box});
            DESKTOP_TRY_COMPARE(FSession->Tool("xdotool", {"getwindowfocus"}).trimmed(), box);
            Xdotool({"key", "Return"});
            DESKTOP_TRY_VERIFY(!FSession->WindowShown(box));
        }
        QVERIFY2(lumetta.WaitForStrip(), qPrintable(lumetta.Seen()));
        DESKTOP_TRY_COMPARE(lumetta.Rect(), QRect(100, 50, 210, 18));
        QVERIFY(FSession->FindWindow("Lumetta", 0).isEmpty());
        // Unchanged by the start: only the close writes.
        QCOMPARE(ReadHive(), hive);

        QVERIFY(lumetta.ChooseMenuItem(TStripMenu::Close));
        CHECKED(ExpectExitCodeZero(lumetta));
        QCOMPARE(ReadHive(), mended);
    }

    // Instances closed at the same moment each write every value, one
    // value at a time: the file is always whole, and every value in it is
    // the one or the other instance's.
    void instancesClosingAtOnceLeaveOneWholeFile() {
        const QByteArray skin = '"' + QFile::encodeName(WriteSkin()) + '"';
        int mixed = 0;
        for (int round = 0; round < 8; ++round) {
            // Every value of the table, those not named here at their defaults.
            const QByteArrayList first = TValues(Defaults)
                                             .Set("FMain->Left", Dword(100 + round))
                                             .Set("FMain->Top", Dword(60))
                                             .Set("Interval", Dword(500))
                                             .Set("UseSkin", Dword(1))
                                             .Set("SkinFileName", skin)
                                             .Lines();
            const QByteArrayList second = TValues(Defaults)
                                              .Set("FMain->Left", Dword(400))
                                              .Set("FMain->Top", Dword(300 + round))
                                              .Set("Interval", Dword(700))
                                              .Set("fsStayOnTop", Dword(0))
                                              .Lines();
            // Neither instance's: so that both must write every value.
            const QByteArrayList neither = TValues(Defaults)
                                               .Set("FMain->Left", Dword(7))
                                               .Set("FMain->Top", Dword(7))
                                               .Set("Interval", Dword(7))
                                               .Set("fsStayOnTop", Dword(2))
                                               .Set("UseSkin", Dword(2))
                                               .Set("SkinFileName", "\"neither\"")
                                               .Lines();

            CHECKED(WriteHive(Hive(first)));
            LumettaProcess a(*FSession, FHome->path());
            QVERIFY2(a.Start(), qPrintable(a.Seen()));
            DESKTOP_TRY_COMPARE(a.Rect().topLeft(), QPoint(100 + round, 60));
            CHECKED(WriteHive(Hive(second)));
            // The same user's in another session: one strip per user and
            // display meets in the session's runtime folder.
            LumettaProcess b(*FSession, FHome->path());
            QTemporaryDir otherSession;
            b.SetEnvironment("XDG_RUNTIME_DIR", otherSession.path());
            QVERIFY2(b.Start(), qPrintable(b.Seen()));
            DESKTOP_TRY_COMPARE(b.Rect().topLeft(), QPoint(400, 300 + round));
            CHECKED(WriteHive(Hive(neither)));

            QVERIFY(FSession->RequestClose({a.WindowId(), b.WindowId()}));
            CHECKED(ExpectExitCodeZero(a));
            CHECKED(ExpectExitCodeZero(b));

            const QByteArray text = ReadHive();
            QVERIFY2(ParseHive(text), text.constData());
            QVERIFY2(text.startsWith(Head) && text.endsWith("\n\n"), text.constData());
            const QByteArrayList lines = text.mid(Head.size()).chopped(2).split('\n');
            QCOMPARE(lines.size(), first.size());
            // Only the values the two instances hold differently tell whose
            // a line is.
            int firsts = 0;
            int seconds = 0;
            for (qsizetype i = 0; i < lines.size(); ++i) {
                QVERIFY2(lines[i] == first[i] || lines[i] == second[i], lines[i].constData());
                if (first[i] != second[i]) {
                    firsts += lines[i] == first[i];
                    seconds += lines[i] == second[i];
                }
            }
            mixed += firsts != 0 && seconds != 0;
            QCOMPARE(FolderEntries(), QStringList({"user.reg", "user.reg.lock"}));
        }
        qInfo("%d of the rounds left values of both instances", mixed);
    }

    // A halt, as at a shutdown, saves nothing, whatever changed.
    void sigtermSavesNothing() {
        CHECKED(WriteHive(Hive(Example)));
        const QStringList entries = FolderEntries();
        LumettaProcess lumetta(*FSession, FHome->path());
        QVERIFY2(lumetta.Start(), qPrintable(lumetta.Seen()));
        DESKTOP_TRY_COMPARE(lumetta.Rect().topLeft(), QPoint(100, 50));
        CHECKED(Drag(lumetta, QPoint(250, 200)));

        lumetta.Terminate();
        CHECKED(ExpectExitCodeZero(lumetta));
        QCOMPARE(ReadHive(), Hive(Example));
        QCOMPARE(FolderEntries(), entries);
    }

    // A file that does not parse reads as no settings, which a box says once
    // at start, and the close keeps it aside, byte for byte, before it writes
    // a new one.
    void unparseableFileIsKeptAside() {
        const QByteArray garbage = "Left=100\nTop=50\n";
        CHECKED(WriteHive(garbage));
        LumettaProcess lumetta(*FSession, FHome->path());
        CHECKED(StartPastOneBoxWithDefaults(lumetta));
        QVERIFY(FSession->FindWindow("Lumetta", 0).isEmpty());

        QVERIFY(lumetta.ChooseMenuItem(TStripMenu::Close));
        CHECKED(ExpectExitCodeZero(lumetta));
        QCOMPARE(ReadHive(), Hive(Defaults));
        const QStringList aside =
            FolderEntries().filter(QRegularExpression("^user\\.reg\\.corrupt-\\d{8}T\\d{6}Z$"));
        QCOMPARE(aside.size(), 1);
        QCOMPARE(ReadFileBytes(Folder() + '/' + aside.first()), garbage);
        QCOMPARE(FolderEntries().size(), 3); // with the lock file
    }

    // The file replaced by one that cannot be understood while the strip
    // runs: the close says so in a box, and that box, held open while the
    // strip's timer ticks several times, does not stop the close. Every
    // value is saved, the original is kept aside, and the program ends.
    void boxHeldAcrossTicksAtTheCloseStillSaves() {
        const QString problem = LumettaProcess::MountNamespaceProblem();
        if (!problem.isEmpty()) {
            QSKIP(qPrintable(problem));
        }
        CHECKED(WriteHive(Hive(Example)));
        QTemporaryDir proc;
        QVERIFY(WriteFileBytes(proc.filePath("stat"), FirstStat));
        QVERIFY(WriteFileBytes(proc.filePath("meminfo"), Meminfo(4194304)));
        LumettaProcess lumetta(*FSession, FHome->path());
        QVERIFY2(lumetta.Start(proc.path()), qPrintable(lumetta.Seen()));
        const QByteArray garbage = "not a settings file\n";
        CHECKED(WriteHive(garbage));
        // Each tick reads the captured stat through the bind mount.
        TFileEvents ticks(proc.filePath("stat"), IN_ACCESS);
        QVERIFY(ticks.IsValid());

        QVERIFY(lumetta.ChooseMenuItem(TStripMenu::Close));
        const QString box = ErrorBox(&lumetta);
        QVERIFY2(!box.isEmpty(), qPrintable(lumetta.Seen()));
        ticks.Take();
        int ticked = 0;
        QVERIFY2(WaitUntil(
                     [&] {
                         ticked += ticks.Take();
                         return ticked >= 3;
                     },
                     10000),
                 qPrintable(QStringLiteral("%1 ticks under the box").arg(ticked)));
        QVERIFY(FSession->WindowShown(box));
        CHECKED(DismissWithReturn(box));

        CHECKED(ExpectExitCodeZero(lumetta));
        QCOMPARE(ReadHive(), Hive(Example));
        const QStringList aside =
            FolderEntries().filter(QRegularExpression("^user\\.reg\\.corrupt-\\d{8}T\\d{6}Z$"));
        QCOMPARE(aside.size(), 1);
        QCOMPARE(ReadFileBytes(Folder() + '/' + aside.first()), garbage);
    }

    // A FIFO in the settings file's place is never waited on: the start
    // says it cannot be read and shows the strip with the defaults, and a
    // close, which can never replace it, says so and ends without saving.
    void fifoAsTheSettingsFileNeverHangs() {
        QVERIFY(QDir().mkpath(Folder()));
        QCOMPARE(::mkfifo(QFile::encodeName(HivePath()).constData(), 0600), 0);
        LumettaProcess lumetta(*FSession, FHome->path());
        CHECKED(StartPastOneBoxWithDefaults(lumetta));

        QVERIFY(lumetta.ChooseMenuItem(2));
        const QString refused = ErrorBox(&lumetta);
        QVERIFY(!refused.isEmpty());
        CHECKED(DismissWithReturn(refused));
        CHECKED(ExpectExitCodeZero(lumetta));
        QVERIFY(QFileInfo(HivePath()).exists());
        QVERIFY(!QFileInfo(HivePath()).isFile());
        QVERIFY(QFile::remove(HivePath()));
    }

    // The first write refused: the error box, and the program runs on. Each
    // further close runs the handler again from its beginning; once the
    // folder takes writes again, that close saves everything and ends.
    void readOnlyConfigFolderKeepsTheProgramRunning() {
        CHECKED(WriteHive(Hive(Example)));
        LumettaProcess lumetta(*FSession, FHome->path());
        // Root writes into read-only folders all the same, but not into a
        // read-only mount.
        const bool root = ::geteuid() == 0;
        if (root) {
            const QString problem = LumettaProcess::MountNamespaceProblem();
            if (!problem.isEmpty()) {
                QSKIP(qPrintable("running as root, and " + problem));
            }
            lumetta.SetReadOnlyFolders({Folder()});
        } else {
            ::chmod(QFile::encodeName(HivePath()).constData(), 0444);
            ::chmod(QFile::encodeName(Folder()).constData(), 0555);
        }
        auto giveBack = [&] {
            return root ? lumetta.RunInMountNamespace({"umount", Folder()})
                        : ::chmod(QFile::encodeName(Folder()).constData(), 0755) == 0;
        };
        struct TGiveBack {
            std::function<bool()> Run;
            ~TGiveBack() { Run(); }
        } guard{[&] { return root || giveBack(); }};

        QVERIFY2(lumetta.Start(), qPrintable(lumetta.Seen()));
        DESKTOP_TRY_COMPARE(lumetta.Rect().topLeft(), QPoint(100, 50));
        CHECKED(Drag(lumetta, QPoint(150, 80)));

        for (int close = 1; close <= 2; ++close) {
            QVERIFY(lumetta.ChooseMenuItem(TStripMenu::Close));
            const QString box = ErrorBox(&lumetta);
            QVERIFY2(!box.isEmpty(), qPrintable(QStringLiteral("close %1").arg(close)));
            CHECKED(DismissWithReturn(box));
            QVERIFY(!lumetta.WaitForExit(1000));
            QVERIFY(lumetta.FindStripAgain());
            QCOMPARE(lumetta.Rect().topLeft(), QPoint(150, 80));
        }
        QCOMPARE(ReadHive(), Hive(Example));

        QVERIFY(giveBack());
        QVERIFY(lumetta.ChooseMenuItem(TStripMenu::Close));
        CHECKED(ExpectExitCodeZero(lumetta));
        QCOMPARE(ReadHive(),
                 TValues().Set("FMain->Left", Dword(150)).Set("FMain->Top", Dword(80)).Text());
    }
};

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
