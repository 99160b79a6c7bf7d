// SPDX-License-Identifier: MIT
#include "EndToEndTest.h"
#include "support/Check.h"
#include "support/Files.h"
#include "support/ProcFiles.h"
#include "support/SettingsFile.h"
#include "support/SkinPictures.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
const QRgb Blue = qRgb(0, 0, 255);
const QRgb Red = qRgb(255, 0, 0);
} // namespace

// The monitor strip on a real X server with openbox, driven like a person.
// What every window manager must keep as well is tested in tst_desktops.
class TestWindow : public EndToEndTest {
    Q_OBJECT

    void StartLumetta(const QString& procFixture = QString()) {
        CHECKED(Start({}, procFixture));
        DESKTOP_TRY_COMPARE(FLumetta->Rect(), QRect(320, 320, 210, 18));
    }

private slots:
    void initTestCase() { UseSession(); }
    void init() { NewHome(); }
    void cleanup() { DropProgram(); }
    void cleanupTestCase() { StopSessions(); }

    void firstStartShowsBorderlessStripOnTopWithoutTaskbarEntry() {
        CHECKED(StartLumetta());
        const QString id = FLumetta->WindowId();
        DESKTOP_TRY_VERIFY(FSession->NetWmState(id).contains("_NET_WM_STATE_ABOVE"));
        DESKTOP_TRY_VERIFY(FSession->NetWmState(id).contains("_NET_WM_STATE_SKIP_TASKBAR"));
        QVERIFY(FSession->NetWmState(id).contains("_NET_WM_STATE_SKIP_PAGER"));
        // No decoration: the window manager adds no frame around it.
        DESKTOP_TRY_COMPARE(FSession->Property(id, "_NET_FRAME_EXTENTS"),
                            QStringLiteral("_NET_FRAME_EXTENTS(CARDINAL) = 0, 0, 0, 0"));

        const QImage strip = Strip();
        QCOMPARE(strip.size(), QSize(210, 18));
        QCOMPARE(strip.pixel(209, 0), Blue);
        QCOMPARE(strip.pixel(180, 17), Blue);
        int red = 0;
        for (int y = 0; y < 18; ++y) {
            for (int x = 0; x < 210; ++x) {
                if (strip.pixel(x, y) == Red) {
                    ++red;
                    const bool inCaption = (x >= 2 && x <= 25) || (x >= 65 && x <= 102);
                    QVERIFY2(inCaption && y >= 2 && y <= 15,
                             qPrintable(QStringLiteral("red at %1,%2").arg(x).arg(y)));
                }
            }
        }
        QVERIFY(red > 50);
    }

    void drawsTheExactFigures() {
        const QString problem = LumettaProcess::MountNamespaceProblem();
        if (!problem.isEmpty()) {
            QSKIP(qPrintable(problem));
        }
        QTemporaryDir proc;
        // 25 % busy since boot; the counters stand still, so every tick repeats it.
        QVERIFY(ProcFiles::Write(proc.path()));
        StartLumetta(proc.path());

        const QImage usage = SkinPictures::ShippedRow("25");
        const QImage free = SkinPictures::ShippedRow("1,048,576");
        DESKTOP_TRY_COMPARE(Strip().copy(104, 0, free.width(), 18), free);
        QCOMPARE(Strip().copy(30, 0, usage.width(), 18), usage);
        // Right of the figures the background shows again.
        QCOMPARE(Strip().pixel(30 + usage.width(), 0), Blue);
    }

    // A later tick that changes some digits but not the width of a figure
    // sends only those cells straight to the X server, past Qt's painter and
    // flush; the strip must show exactly what Qt's full paint shows, at every
    // whole scale factor, and go on showing it when the X server asks for the
    // window's contents again (Qt then answers from its backing store, which
    // the direct path must have kept up to date).
    void changedDigitsAreDrawnExactly_data() {
        QTest::addColumn<int>("scale");
        QTest::newRow("unscaled") << 1;
        QTest::newRow("scaled twice") << 2;
        QTest::newRow("scaled three times") << 3;
    }
    void changedDigitsAreDrawnExactly() {
        QFETCH(int, scale);
        const QString problem = LumettaProcess::MountNamespaceProblem();
        if (!problem.isEmpty()) {
            QSKIP(qPrintable(problem));
        }
        QTemporaryDir proc;
        QVERIFY(ProcFiles::Write(proc.path()));
        // At (100, 50), so that even three times the strip lies on the screen.
        Program().SetEnvironment("QT_SCALE_FACTOR", QString::number(scale));
        CHECKED(Start(SettingsFile::Hive(SettingsFile::Example), proc.path()));
        DESKTOP_TRY_COMPARE(FLumetta->Rect(),
                            QRect(QPoint(100, 50) * scale, QSize(210, 18) * scale));
        const auto shown = [&](int left, const QByteArray& text) {
            const QImage expected =
                SkinPictures::ShippedRow(text).scaled(9 * int(text.size()) * scale, 18 * scale);
            return Strip().copy(left * scale, 0, expected.width(), expected.height()) == expected;
        };
        DESKTOP_TRY_VERIFY(shown(104, "1,048,576") && shown(30, "25"));

        // 150 of the next 200 ticks busy: 75 %; 1,049,600 free pages. The
        // files are rewritten in place, under their bind mounts.
        QVERIFY(ProcFiles::WriteStat(proc.path(), "350 0 50 750 50 0 0 0 0 0"));
        QVERIFY(ProcFiles::WriteMeminfo(proc.path(), 4198400));
        DESKTOP_TRY_VERIFY(shown(104, "1,049,600") && shown(30, "75"));
        // Right of the figures the background shows as before.
        QCOMPARE(Strip().pixel((30 + 18) * scale, 0), Blue);

        // Unmapped and mapped again, the window's contents are gone from the
        // server and come back from Qt's backing store. The counters stand
        // still now, which repeats the last figures, so any other figure
        // would be left over from before the direct draw.
        Xdotool({"windowunmap", "--sync", FLumetta->WindowId()});
        DESKTOP_TRY_VERIFY(!FSession->WindowShown(FLumetta->WindowId()));
        Xdotool({"windowmap", "--sync", FLumetta->WindowId()});
        DESKTOP_TRY_VERIFY(FSession->WindowShown(FLumetta->WindowId()));
        DESKTOP_TRY_VERIFY(shown(104, "1,049,600") && shown(30, "75"));
    }

    void leftDragOnALabelMovesTheWindowWithTheCursor() {
        CHECKED(StartLumetta());
        const QPoint start = FLumetta->Rect().topLeft() + QPoint(40, 9);
        Xdotool({"mousemove", QString::number(start.x()), QString::number(start.y())});
        Xdotool({"mousedown", "1"});
        // In steps, then in one jump that leaves the window behind the cursor.
        for (int step = 1; step <= 5; ++step) {
            Xdotool({"mousemove", QString::number(start.x() + 10 * step),
                     QString::number(start.y() - 6 * step)});
        }
        Xdotool({"mousemove", QString::number(start.x() + 250), QString::number(start.y() + 170)});
        QTest::qWait(200);
        Xdotool({"mouseup", "1"});
        DESKTOP_TRY_COMPARE(FLumetta->Rect().topLeft(), QPoint(320 + 250, 320 + 170));

        // After the release, moving the mouse no longer moves the window.
        Xdotool({"mousemove_relative", "--", "30", "30"});
        QTest::qWait(300);
        QCOMPARE(FLumetta->Rect().topLeft(), QPoint(570, 490));
    }

    void highDpiScalingGrowsTheStripWithCrispPixels() {
        Program().SetEnvironment("QT_SCALE_FACTOR", "2");
        CHECKED(Start());
        DESKTOP_TRY_COMPARE(FLumetta->Rect().size(), QSize(420, 36));

        // Once painted, the strip holds only the artwork's colours, and every
        // picture pixel is a two by two block: nothing is smoothed.
        auto onlyArtworkColours = [](const QImage& image) {
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QRgb pixel = image.pixel(x, y);
                    if (pixel != Red && pixel != Blue && pixel != qRgb(255, 255, 255)) {
                        return false;
                    }
                }
            }
            return true;
        };
        QImage strip;
        // Scaled, the place (320, 320) is (640, 640) on the screen, so the
        // strip's last columns lie beyond the 1024-pixel-wide screen.
        const QRect visible(0, 0, 1024 - 640, 36);
        DESKTOP_TRY_VERIFY(onlyArtworkColours(strip = Strip().copy(visible)));
        for (int y = 0; y < visible.height(); y += 2) {
            for (int x = 0; x < visible.width(); x += 2) {
                const QRgb pixel = strip.pixel(x, y);
                QVERIFY2(strip.pixel(x + 1, y) == pixel && strip.pixel(x, y + 1) == pixel &&
                             strip.pixel(x + 1, y + 1) == pixel,
                         qPrintable(QStringLiteral("block at %1,%2").arg(x).arg(y)));
            }
        }
    }

    void contextMenuKeyOpensTheMenuAtTheWindowsCorner() {
        CHECKED(StartLumetta());
        // A click gives the strip the keyboard focus.
        const QPoint at = FLumetta->Rect().topLeft() + QPoint(200, 9);
        Xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
        Xdotool({"click", "1"});
        DESKTOP_TRY_COMPARE(FSession->Tool("xdotool", {"getwindowfocus"}).trimmed(),
                            FLumetta->WindowId());
        Xdotool({"key", "Menu"});
        const QString menu = FLumetta->MenuWindow();

        QVERIFY(!menu.isEmpty());
        DESKTOP_TRY_COMPARE(FSession->WindowRect(menu).topLeft(), QPoint(320, 320));
        Xdotool({"key", "Escape"});
    }

    void alwaysOnTopTogglesStateAndCheckMark() {
        CHECKED(StartLumetta());
        const QString id = FLumetta->WindowId();
        DESKTOP_TRY_VERIFY(FSession->NetWmState(id).contains("_NET_WM_STATE_ABOVE"));

        const QString menu = FLumetta->OpenMenu();
        QVERIFY(!menu.isEmpty());
        const QImage checked = FSession->Screenshot().copy(FSession->WindowRect(menu));
        FLumetta->ChooseOpenMenuItem(TStripMenu::OnTop);
        // The window is made anew; find it again.
        DESKTOP_TRY_VERIFY(
            FLumetta->FindStripAgain() &&
            !FSession->NetWmState(FLumetta->WindowId()).contains("_NET_WM_STATE_ABOVE"));
        QCOMPARE(FLumetta->Rect(), QRect(320, 320, 210, 18));
        DESKTOP_TRY_VERIFY(
            FSession->NetWmState(FLumetta->WindowId()).contains("_NET_WM_STATE_SKIP_TASKBAR"));

        const QString menuAgain = FLumetta->OpenMenu();
        QVERIFY(!menuAgain.isEmpty());
        const QImage unchecked = FSession->Screenshot().copy(FSession->WindowRect(menuAgain));
        QCOMPARE(unchecked.size(), checked.size());
        // Only the check mark's place differs between the two.
        QVERIFY(unchecked != checked);
        FLumetta->ChooseOpenMenuItem(TStripMenu::OnTop);
        DESKTOP_TRY_VERIFY(
            FLumetta->FindStripAgain() &&
            FSession->NetWmState(FLumetta->WindowId()).contains("_NET_WM_STATE_ABOVE"));
        DESKTOP_TRY_VERIFY(
            FSession->NetWmState(FLumetta->WindowId()).contains("_NET_WM_STATE_SKIP_TASKBAR"));
        QCOMPARE(FLumetta->Rect(), QRect(320, 320, 210, 18));
    }

    // In front of each menu item the menu shows nothing unless the item is
    // checked: "オプション" and "閉じる" never, "常に表示する" a mark while
    // checked and nothing once unchecked. Screenshots of the open menu, the
    // mark's column of each item's middle rows.
    void menuShowsOnlyTheCheckMark() {
        CHECKED(StartLumetta());
        auto markColumns = [this] {
            const QString menu = FLumetta->OpenMenu();
            QList<bool> plain;
            if (menu.isEmpty()) {
                return plain;
            }
            // Away from the items, so that none is highlighted.
            const QRect rect = FSession->WindowRect(menu);
            Xdotool({"mousemove", QString::number(rect.right() + 60),
                     QString::number(rect.bottom() + 60)});
            QTest::qWait(300);
            const QImage shot = FSession->Screenshot().copy(rect);
            for (int item = 0; item < StripMenuItems; ++item) {
                const int middle = shot.height() * (2 * item + 1) / (2 * StripMenuItems);
                const QRgb ground = shot.pixel(4, middle);
                bool same = true;
                for (int y = middle - 4; y <= middle + 4; ++y) {
                    for (int x = 4; x <= 20; ++x) {
                        same = same && shot.pixel(x, y) == ground;
                    }
                }
                plain << same;
            }
            Xdotool({"key", "Escape"});
            (void)QTest::qWaitFor([&] { return !FSession->WindowShown(menu); });
            return plain;
        };
        QCOMPARE(markColumns(), (QList<bool>{true, false, true}));
        QVERIFY(FLumetta->ChooseMenuItem(TStripMenu::OnTop));
        DESKTOP_TRY_VERIFY(
            FLumetta->FindStripAgain() &&
            !FSession->NetWmState(FLumetta->WindowId()).contains("_NET_WM_STATE_ABOVE"));
        QCOMPARE(markColumns(), (QList<bool>{true, true, true}));
    }

    void closeEndsTheProcessWithExitCodeZero() {
        CHECKED(StartLumetta());
        CHECKED(CloseThroughMenu());
    }
};

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
