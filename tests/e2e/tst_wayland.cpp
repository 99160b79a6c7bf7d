// SPDX-License-Identifier: MIT
// The real binary on each Wayland session, in turn (the global data rows):
// Weston's headless backend, GNOME's mutter headless with a virtual monitor
// and KDE's KWin on a virtual framebuffer, each with XWayland, the program
// started with both WAYLAND_DISPLAY and DISPLAY set and no platform chosen for
// it. Nothing here is driven by the mouse or keyboard, as Weston's XWayland
// takes no input through XTEST: the session's own close request ends the
// program, as a close button would. The sessions that do take it run the
// whole window test in tst_desktops.

#include "DesktopSessions.h"
#include "LumettaProcess.h"
#include "support/Check.h"
#include "support/Files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QRgb Blue = qRgb(0, 0, 255);
const QRgb Red = qRgb(255, 0, 0);

} // namespace

class TestWayland : public QObject {
    Q_OBJECT

    // One session per compositor, started when its first test runs.
    DesktopSessions FSessions;
    X11Session* FSession = nullptr;
    std::unique_ptr<QTemporaryDir> FHome;

private slots:
    void initTestCase_data() { DesktopSessions::AddRows(X11Session::WaylandCompositors()); }
    void init() {
        FSession = &FSessions.Current();
        QVERIFY2(FSession->Error().isEmpty(), qPrintable(FSession->Error()));
        FHome = std::make_unique<QTemporaryDir>();
    }
    void cleanup() { FHome.reset(); }
    void cleanupTestCase() { FSessions.Clear(); }

    // Its window is an X window, so the program chose XWayland itself.
    void stripShowsThroughXWayland() {
        LumettaProcess lumetta(*FSession, FHome->path());
        QVERIFY2(lumetta.Start(), qPrintable(lumetta.Seen()));
        QVERIFY2(lumetta.WaitForSettledStrip(), qPrintable(lumetta.Seen()));
        QCOMPARE(lumetta.Rect().size(), QSize(210, 18));
        QVERIFY(FSession->WindowShown(lumetta.WindowId()));
        // No frame: the compositor's window manager draws no decoration.
        QCOMPARE(FSession->FrameRect(lumetta.WindowId()), lumetta.Rect());
        // Flags, functions, decorations: the decorations are given, and none.
        const QString motif = FSession->Property(lumetta.WindowId(), "_MOTIF_WM_HINTS");
        const QStringList fields = motif.mid(motif.indexOf('=') + 1).split(',');
        QVERIFY2(fields.size() == 5 && (fields[0].trimmed().toUInt(nullptr, 16) & 0x2) &&
                     fields[2].trimmed().toUInt(nullptr, 16) == 0,
                 qPrintable(motif));

        QImage strip;
        int red = 0;
        DESKTOP_TRY_VERIFY((strip = FSession->Screenshot(lumetta.WindowId())).size() ==
                               QSize(210, 18) &&
                           strip.pixel(209, 0) == Blue);
        for (int y = 0; y < 18; ++y) {
            for (int x = 0; x < 210; ++x) {
                red += strip.pixel(x, y) == Red ? 1 : 0;
            }
        }
        QVERIFY(red > 50);
    }

    // Users of Wayland desktops often ask every Qt program for Wayland; the
    // strip goes through XWayland all the same, as only there it can place
    // itself: its window is an X window, at its size.
    void stripShowsThroughXWaylandWhenQtProgramsAskForWayland() {
        LumettaProcess lumetta(*FSession, FHome->path());
        lumetta.SetEnvironment("QT_QPA_PLATFORM", "wayland");
        QVERIFY2(lumetta.Start(), qPrintable(lumetta.Seen()));
        QVERIFY2(lumetta.WaitForSettledStrip(), qPrintable(lumetta.Seen()));
        QCOMPARE(lumetta.Rect().size(), QSize(210, 18));
        QVERIFY(FSession->WindowShown(lumetta.WindowId()));
        QVERIFY(FSession->RequestClose({lumetta.WindowId()}));
        QVERIFY2(lumetta.WaitForExit(), qPrintable(lumetta.Seen()));
        QCOMPARE(lumetta.Process().exitCode(), 0);
    }

    // The stored settings are read at start and written back at the close;
    // the place is the one the strip has: its stored one where it goes
    // without the compositor's window manager, else the corner of the frame
    // the compositor gave it (Weston's window manager frames every X window,
    // and names no frame).
    void closeRequestWritesTheSettingsBack() {
        LumettaProcess lumetta(*FSession, FHome->path());
        QVERIFY(WriteFileBytes(lumetta.HivePath(),
                               "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\qel\\RIREzura]\n"
                               "\"FMain->Left\"=dword:00000064\n\"FMain->Top\"=dword:00000032\n"
                               "\"Interval\"=dword:000001f4\n\"fsStayOnTop\"=dword:00000000\n"
                               "\"UseSkin\"=dword:00000000\n\"SkinFileName\"=\"none\"\n\n"));
        QVERIFY2(lumetta.Start(), qPrintable(lumetta.Seen()));
        QVERIFY2(lumetta.WaitForSettledStrip(), qPrintable(lumetta.Seen()));
        QCOMPARE(lumetta.Rect().size(), QSize(210, 18));
        const QPoint place = FSession->OuterRect(lumetta.WindowId()).topLeft();
        // Outside the compositor's care the strip is at its stored place.
        if (X11Session::OverrulesBorderlessWindows(FSession->Desktop())) {
            QCOMPARE(place, QPoint(100, 50));
        }

        QVERIFY(FSession->RequestClose({lumetta.WindowId()}));
        QVERIFY2(lumetta.WaitForExit(), qPrintable(lumetta.Seen()));
        QCOMPARE(lumetta.Process().exitCode(), 0);
        const QByteArray hive = ReadFileBytes(lumetta.HivePath());
        auto dword = [](int value) {
            return "dword:" + QByteArray::number(value, 16).rightJustified(8, '0');
        };
        QVERIFY2(hive.contains("\"FMain->Left\"=" + dword(place.x()) + "\n") &&
                     hive.contains("\"FMain->Top\"=" + dword(place.y()) + "\n") &&
                     hive.contains("\"Interval\"=dword:000001f4\n") &&
                     hive.contains("\"fsStayOnTop\"=dword:00000000\n") &&
                     hive.contains("\"SkinFileName\"=\"none\"\n"),
                 hive.constData());
    }
};

QTEST_MAIN(TestWayland)
#include "tst_wayland.moc"
