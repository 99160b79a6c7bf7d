// SPDX-License-Identifier: MIT
#include "ProgramFixture.h"
#include "UMain.h"
#include "UOption.h"
#include "forms/Application.h"
#include "support/ProcFiles.h"

#include <QTemporaryDir>
#include <QtTest>

// The monitor window on the offscreen platform, with captured /proc files
// standing in for the system's statistics.
class TestMonitor : public QObject {
    Q_OBJECT

    std::unique_ptr<TProgramFixture> FProgram;

    // The folder stands in for /proc and is handed over before Start(), because the start already
    // takes a reading from it.
    void CreateProgram(const QString& procFolder) {
        FProgram = std::make_unique<TProgramFixture>(QByteArray(), procFolder);
        QVERIFY(FProgram->Start());
    }

private slots:
    // Qt Test calls this after each test and each data row, also after a failed check has returned
    // early, so one program is gone before the next is made.
    void cleanup() { FProgram.reset(); }

    void startAndTicksShowTheFigures() {
        CreateProgram(LUMETTA_APP_FIXTURES "/proc-quarter");
        // The start reading shows at once; the memory label waits for a tick.
        QCOMPARE(FMain->BLRIREzura->Caption(), QStringLiteral("25"));
        QCOMPARE(FMain->BLFreePhysical->Caption(), QStringLiteral("456789"));
        QCOMPARE(FMain->Caption(), QStringLiteral("lumetta"));

        // The handler is called by hand, so one tick runs here whatever the timer's interval is.
        FMain->Timer1Timer(FMain->Timer1);
        // The captured files have not changed since the start reading, so no processor time has
        // passed between the two; the usage is still expected to stay at 25.
        QCOMPARE(FMain->BLRIREzura->Caption(), QStringLiteral("25"));
        QCOMPARE(FMain->BLFreePhysical->Caption(), QStringLiteral("1,048,576"));
        QVERIFY(FProgram->BoxTexts().isEmpty());
    }

    void missingStatisticsSetTheFailureTexts() {
        // A folder that does not exist is told through the caption, without a box. A file that is
        // there but lacks its value gets a box instead, as the next test shows.
        CreateProgram(QStringLiteral("/nonexistent/proc"));
        QCOMPARE(FMain->Caption(), QStringLiteral("cannot read"));

        FMain->Timer1Timer(FMain->Timer1);
        // The second cycle's text replaces the first; the labels keep theirs.
        QCOMPARE(FMain->Caption(), QStringLiteral("cannot"));
        QCOMPARE(FMain->BLRIREzura->Caption(), QStringLiteral("123"));
        QCOMPARE(FMain->BLFreePhysical->Caption(), QStringLiteral("456789"));
        QVERIFY(FProgram->BoxTexts().isEmpty());

        // The stop puts its text into the label, not the caption.
        FMain->Close();
        QCOMPARE(FMain->BLRIREzura->Caption(), QStringLiteral("cannot read"));
        QCOMPARE(FMain->Caption(), QStringLiteral("cannot"));
        QVERIFY(!UMain::Reg);
    }

    // A value that cannot be read is reported once, however many ticks find
    // it so, while the other figure goes on; once it reads again its figure
    // moves again, and a new failure is reported anew.
    void failedReadsAreReportedOnceAndRecover_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("broken");
        // The mended figures differ from those of the captured files, so a label that moves shows
        // that the file was read anew.
        QTest::addColumn<QByteArray>("mended");
        QTest::addColumn<QString>("box");
        QTest::newRow("MemFree missing")
            << "meminfo" << ProcFiles::Meminfo(std::nullopt) << ProcFiles::Meminfo(8388608)
            << QStringLiteral("'VMM\\cpgFree' の取得に失敗しました.");
        QTest::newRow("no cpu line")
            << "stat" << QByteArray("intr 0\n") << QByteArray("cpu  300 0 50 800 50 0 0 0 0 0\n")
            << QStringLiteral("'KERNEL\\RIREzura' の取得に失敗しました.");
    }
    void failedReadsAreReportedOnceAndRecover() {
        QFETCH(QString, file);
        QFETCH(QByteArray, broken);
        QFETCH(QByteArray, mended);
        QFETCH(QString, box);
        QTemporaryDir proc;
        // Copies, so that one file can be broken while the other goes on giving its figure.
        for (const QString name : {"stat", "meminfo"}) {
            QVERIFY(QFile::copy(LUMETTA_APP_FIXTURES "/proc-quarter/" + name, proc.filePath(name)));
        }
        auto write = [&](const QByteArray& text) {
            QFile f(proc.filePath(file));
            // The old contents must go entirely: lines left over from a longer text could still
            // hold the value that is meant to be missing.
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                    f.write(text) == text.size());
        };
        auto tick = [] { Application->Dispatch([] { FMain->Timer1Timer(FMain->Timer1); }); };
        CreateProgram(proc.path());
        const bool memory = file == "meminfo";
        // stuck shows the figure of the file that is broken, going the one of the file left alone.
        TBitmapLabel* stuck = memory ? FMain->BLFreePhysical : FMain->BLRIREzura;
        TBitmapLabel* going = memory ? FMain->BLRIREzura : FMain->BLFreePhysical;
        tick();
        QCOMPARE(FMain->BLRIREzura->Caption(), QStringLiteral("25"));
        QCOMPARE(FMain->BLFreePhysical->Caption(), QStringLiteral("1,048,576"));

        write(broken);
        for (int i = 0; i < 3; ++i) {
            tick();
        }
        QCOMPARE(FProgram->BoxTexts(), QStringList{box});
        QCOMPARE(FProgram->Boxes.constFirst().Kind, TMessageBoxKind::Error);
        // Nothing is left open for the next tick to trip over.
        QVERIFY(!UMain::Reg->HasOpenKey());
        // The last good figure stays on the label while its value cannot be read.
        QCOMPARE(stuck->Caption(), memory ? QStringLiteral("1,048,576") : QStringLiteral("25"));
        QCOMPARE(going->Caption(), memory ? QStringLiteral("25") : QStringLiteral("1,048,576"));
        QCOMPARE(FMain->Caption(), QStringLiteral("lumetta"));

        write(mended);
        tick();
        // 8388608 kB of free memory in pages of 4 kB are 2,097,152. The usage of 50 cannot come
        // from the new line alone, where the busy share is (300 + 50) / 1200, about 29 percent;
        // the earlier reading counts too.
        QCOMPARE(stuck->Caption(), memory ? QStringLiteral("2,097,152") : QStringLiteral("50"));
        QCOMPARE(FProgram->BoxTexts().size(), 1);

        // The good read in between makes the failure new again: the first of the two ticks adds a
        // second box and the other adds none.
        write(broken);
        tick();
        tick();
        QCOMPARE(FProgram->BoxTexts(), (QStringList{box, box}));
    }

    // A start reading that fails is reported like a tick's, and the ticks
    // that follow find the key closed and say nothing more of it.
    void failedStartReadingIsReportedOnce() {
        QTemporaryDir proc;
        QVERIFY(
            QFile::copy(LUMETTA_APP_FIXTURES "/proc-quarter/meminfo", proc.filePath("meminfo")));
        {
            // The file is there but has no cpu line, so it is the reading of the value that fails
            // and not the opening of the key.
            QFile stat(proc.filePath("stat"));
            QVERIFY(stat.open(QIODevice::WriteOnly) && stat.write("intr 0\n") == 7);
        }
        CreateProgram(proc.path());
        const QString box = QStringLiteral("'KERNEL\\RIREzura' の取得に失敗しました.");
        QCOMPARE(FProgram->BoxTexts(), QStringList{box});
        QVERIFY(!UMain::Reg->HasOpenKey());
        Application->Dispatch([] { FMain->Timer1Timer(FMain->Timer1); });
        QCOMPARE(FProgram->BoxTexts(), QStringList{box});
        QCOMPARE(FMain->BLFreePhysical->Caption(), QStringLiteral("1,048,576"));
    }

    void dragMovesTheWindowByThePointersMovement_data() {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<QString>("component");
        QTest::newRow("left on the memory label") << Qt::LeftButton << "BLFreePhysical";
        QTest::newRow("middle on the background") << Qt::MiddleButton << "Image1";
        QTest::newRow("right on the usage label") << Qt::RightButton << "BLRIREzura";
    }
    void dragMovesTheWindowByThePointersMovement() {
        QFETCH(Qt::MouseButton, button);
        QFETCH(QString, component);
        CreateProgram(LUMETTA_APP_FIXTURES "/proc-quarter");
        FMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(FMain));
        // The cast gives the conditional a common type, since Image1 and the labels are of
        // different classes.
        QWidget* target = component == "Image1"       ? static_cast<QWidget*>(FMain->Image1)
                          : component == "BLRIREzura" ? FMain->BLRIREzura
                                                      : FMain->BLFreePhysical;
        auto place = [] { return QPoint(FMain->Left(), FMain->Top()); };
        QCOMPARE(place(), QPoint(320, 320));
        QTest::mousePress(target, button, {}, QPoint(4, 4));
        // The pointer moves from (4, 4) to (34, -16), that is by (30, -20), which takes the window
        // from (320, 320) to (350, 300).
        QTest::mouseMove(target, QPoint(34, -16));
        QCOMPARE(place(), QPoint(350, 300));
        // The window has moved under the pointer: the same local point is
        // now 30 to the right and 20 up on the screen, and it stays there.
        QTest::mouseMove(target, QPoint(4, 4));
        QCOMPARE(place(), QPoint(350, 300));
        // Against the press point (4, 4) this is (-10, 5), so (350, 300) becomes (340, 305).
        QTest::mouseMove(target, QPoint(-6, 9));
        QCOMPARE(place(), QPoint(340, 305));
        QTest::mouseRelease(target, button, {}, QPoint(-6, 9));
        // Left() and Top() change at once, while the window's own position is waited for.
        QTRY_COMPARE(FMain->pos(), QPoint(340, 305));
        // The right button drags like the others but also opens the menu on release; hidden again
        // below, the menu cannot take the next movement.
        QCOMPARE(FMain->PopupMenu1->isVisible(), button == Qt::RightButton);
        FMain->PopupMenu1->hide();

        // After the release, movements no longer drag.
        QTest::mouseMove(target, QPoint(50, 10));
        QCOMPARE(place(), QPoint(340, 305));
    }

    void alwaysOnTopTogglesCheckAndStyle() {
        CreateProgram(LUMETTA_APP_FIXTURES "/proc-quarter");
        FMain->show();
        QVERIFY(FMain->ontop->Checked());
        QCOMPARE(FMain->FormStyle(), fsStayOnTop);
        // Qt hides a window when its flags change, so the toggle has to show it again at the same
        // place and size.
        const QPoint at = FMain->pos();

        FMain->ontop->trigger();
        QVERIFY(!FMain->ontop->Checked());
        QCOMPARE(FMain->FormStyle(), fsNormal);
        QVERIFY(!(FMain->windowFlags() & Qt::WindowStaysOnTopHint));
        QVERIFY(FMain->isVisible());
        QCOMPARE(FMain->pos(), at);
        QCOMPARE(FMain->size(), QSize(210, 18));

        FMain->ontop->trigger();
        QVERIFY(FMain->ontop->Checked());
        QCOMPARE(FMain->FormStyle(), fsStayOnTop);
        QVERIFY(FMain->windowFlags() & Qt::WindowStaysOnTopHint);
    }

    void menuHasItsItemsInOrder() {
        CreateProgram(LUMETTA_APP_FIXTURES "/proc-quarter");
        // Compared by position, so the order counts as well as the texts; the last item, the
        // close, is the default one.
        const QList<QAction*> items = FMain->PopupMenu1->actions();
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[0]->text(), QStringLiteral("オプション"));
        QCOMPARE(items[1]->text(), QStringLiteral("常に表示する"));
        QCOMPARE(items[2]->text(), QStringLiteral("閉じる"));
        QCOMPARE(FMain->PopupMenu1->defaultAction(), items[2]);
        QCOMPARE(FMain->BLRIREzura->Hint(), QStringLiteral("ＣＰＵ使用率"));
        QCOMPARE(FMain->BLFreePhysical->Hint(), QStringLiteral("空き物理メモリー"));
    }

    void optionShowsTheDialogUnderTheStrip() {
        CreateProgram(LUMETTA_APP_FIXTURES "/proc-quarter");
        FMain->show();
        FMain->option->trigger();
        QVERIFY(FOption->isVisible());
    }
};

QTEST_MAIN(TestMonitor)
#include "tst_monitor.moc"
