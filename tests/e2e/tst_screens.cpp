// SPDX-License-Identifier: MIT
// Screens that change while the strip runs: the resolution switched down with
// xrandr, as a person's display settings or an unplugged monitor do, on
// Xorg's dummy driver. A strip left with no pixel on the screen comes back
// onto it, keeping its on-top and taskbar states; one still partly on the
// screen stays where it is. Most window managers bring their windows back by
// rules of their own before the program looks (openbox, mutter); under i3
// the strip is outside the window manager's care, so the program's own rule
// alone decides there.

#include "DesktopSessions.h"
#include "LumettaProcess.h"
#include "support/Check.h"
#include "support/Files.h"
#include "support/SettingsFile.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace SettingsFile;

class TestScreens : public QObject {
    Q_OBJECT

    // One session per desktop, started when its first test runs.
    DesktopSessions FSessions{X11Session::TScreen::Resizable};
    X11Session* FSession = nullptr;
    std::unique_ptr<QTemporaryDir> FHome;
    std::unique_ptr<LumettaProcess> FLumetta;

    bool HasState(const QString& atom) const {
        return FSession->NetWmState(FLumetta->WindowId()).contains(atom);
    }

private slots:
    void initTestCase_data() { DesktopSessions::AddRows({"i3", "openbox", "mutter"}); }
    void init() {
        FSession = &FSessions.Current();
        QVERIFY2(FSession->Error().isEmpty(), qPrintable(FSession->Error()));
        QVERIFY(FSession->ResizeScreen(QSize(1024, 768)));
        FHome = std::make_unique<QTemporaryDir>();
    }
    void cleanup() {
        FLumetta.reset();
        FHome.reset();
    }
    void cleanupTestCase() { FSessions.Clear(); }

    void stripComesBackOntoAShrunkScreen_data() {
        QTest::addColumn<QPoint>("stored");
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<QPoint>("expected");
        // Each place is wholly on the screen of 1024 by 768 at start; the
        // screen then shrinks to 800 by 600. The strip comes to the nearest
        // place on what is left.
        QTest::newRow("wholly off, on top") << QPoint(810, 610) << true << QPoint(590, 582);
        QTest::newRow("wholly off, ordinary") << QPoint(810, 610) << false << QPoint(590, 582);
        QTest::newRow("off to the right only") << QPoint(805, 100) << true << QPoint(590, 100);
        // One column and one row of it still show: left alone.
        QTest::newRow("a pixel still on the screen")
            << QPoint(799, 599) << true << QPoint(799, 599);
    }
    void stripComesBackOntoAShrunkScreen() {
        QFETCH_GLOBAL(QString, desktop);
        QFETCH(QPoint, stored);
        QFETCH(bool, onTop);
        QFETCH(QPoint, expected);
        FLumetta = std::make_unique<LumettaProcess>(*FSession, FHome->path());
        QVERIFY(WriteFileBytes(FLumetta->HivePath(), TValues()
                                                         .Set("FMain->Left", Dword(stored.x()))
                                                         .Set("FMain->Top", Dword(stored.y()))
                                                         .Set("fsStayOnTop", Dword(onTop ? 1 : 0))
                                                         .Text()));
        QVERIFY2(FLumetta->Start(), qPrintable(FLumetta->Seen()));
        QVERIFY2(FLumetta->WaitForSettledStrip(), qPrintable(FLumetta->Seen()));
        DESKTOP_TRY_COMPARE(FLumetta->Rect(), QRect(stored, QSize(210, 18)));
        DESKTOP_TRY_VERIFY(HasState("_NET_WM_STATE_SKIP_TASKBAR"));

        const QSize screen(800, 600);
        QVERIFY(FSession->ResizeScreen(screen));
        if (desktop == QLatin1String("i3")) {
            DESKTOP_TRY_COMPARE(FLumetta->Rect(), QRect(expected, QSize(210, 18)));
        } else {
            // On the screen, and no longer moving: mutter moves it in steps,
            // so it must stay put for a second of polls in a row.
            QRect last;
            int unchanged = 0;
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    const QRect now = FLumetta->Rect();
                    unchanged = now == last ? unchanged + 1 : 0;
                    last = now;
                    return unchanged >= 20 && now.intersects(QRect(QPoint(0, 0), screen));
                }(),
                Patience(30000));
        }
        const QPoint place = FLumetta->Rect().topLeft();
        QCOMPARE(FLumetta->Rect().size(), QSize(210, 18));
        QVERIFY(FSession->WindowShown(FLumetta->WindowId()));
        QCOMPARE(HasState("_NET_WM_STATE_ABOVE"), onTop);
        QVERIFY(HasState("_NET_WM_STATE_SKIP_TASKBAR"));
        QVERIFY(HasState("_NET_WM_STATE_SKIP_PAGER"));

        // Where the program alone places the strip, the screen grown back
        // leaves it where it came to (mutter, for one, puts its windows back
        // where they were); the program sees the change before the clicks
        // that close it, which come later on the same server. Elsewhere the
        // close is asked for as a pager does, as the strip may show a single
        // pixel. The close stores the place.
        if (desktop == QLatin1String("i3")) {
            // No window manager takes the strip there to pass a close on.
            QVERIFY(FSession->ResizeScreen(QSize(1024, 768)));
            QVERIFY(FLumetta->ChooseMenuItem(2));
        } else {
            QVERIFY(FSession->RequestClose({FLumetta->WindowId()}));
        }
        QVERIFY2(FLumetta->WaitForExit(), qPrintable(FLumetta->Seen()));
        const QByteArray hive = ReadFileBytes(FLumetta->HivePath());
        QVERIFY2(hive.contains(Value("FMain->Left", Dword(place.x()))) &&
                     hive.contains(Value("FMain->Top", Dword(place.y()))),
                 hive.constData());
    }
};

QTEST_MAIN(TestScreens)
#include "tst_screens.moc"
