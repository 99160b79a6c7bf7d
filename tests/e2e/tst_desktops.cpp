// SPDX-License-Identifier: MIT
// The strip's window state under every X window manager the harness knows,
// and on the Wayland sessions whose XWayland takes input as an X server does
// (GNOME's mutter and KDE's KWin): the same tests under each in turn (the
// global data rows). What a window manager may decide for itself (placing,
// activating, framing, stacking, keeping the taskbar state) is checked here;
// the finer window behaviour is tested under openbox alone in tst_window and
// tst_options, and what every Wayland session offers in tst_wayland.

#include "EndToEndTest.h"
#include "UOption.h"
#include "support/Check.h"
#include "support/Files.h"
#include "support/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString DialogCaption = QStringLiteral("lumetta ver 2.0");
// The caption of the program's message boxes, the application title.
const QString BoxCaption = QStringLiteral("Lumetta");
const QRgb Blue = qRgb(0, 0, 255);
const QRgb Red = qRgb(255, 0, 0);

// The user's hive with the strip at a place and the other values at their defaults.
QByteArray HiveAt(QPoint place, bool onTop = true) {
    using namespace SettingsFile;
    return TValues(Defaults)
        .Set("FMain->Left", Dword(place.x()))
        .Set("FMain->Top", Dword(place.y()))
        .Set("fsStayOnTop", Dword(onTop ? 1 : 0))
        .Text();
}
} // namespace

class TestDesktops : public EndToEndTest {
    Q_OBJECT

    // Starts the program, with the strip stored at a place when one is given,
    // and waits for the strip there.
    void StartLumetta(std::optional<QPoint> stored = std::nullopt, bool onTop = true) {
        CHECKED(Start(stored ? HiveAt(*stored, onTop) : QByteArray()));
        // Where the window manager did not show it as asked, the strip comes
        // back in a window of its own outside the manager's care.
        QVERIFY2(FLumetta->WaitForSettledStrip(), qPrintable(FLumetta->Seen()));
        DESKTOP_TRY_COMPARE(FLumetta->Rect(),
                            QRect(stored.value_or(QPoint(320, 320)), QSize(210, 18)));
    }

    bool HasState(const QString& atom) const {
        return FSession->NetWmState(FLumetta->WindowId()).contains(atom);
    }

    // Borderless, 210 by 18 at the place, off the taskbar and pager, and on
    // top or not; the strip may have been made anew since the last look.
    void VerifyStrip(QPoint place, bool onTop) {
        // Where the window manager did not show it as asked, the strip comes
        // back in a window of its own a moment after it is mapped.
        QVERIFY2(FLumetta->WaitForSettledStrip(), qPrintable(FLumetta->Seen()));
        DESKTOP_TRY_VERIFY2(
            FLumetta->FindStripAgain() && HasState("_NET_WM_STATE_ABOVE") == onTop,
            qPrintable(QStringLiteral("strip %1, state %2; %3")
                           .arg(FLumetta->WindowId(),
                                FSession->NetWmState(FLumetta->WindowId()).join(QLatin1Char(' ')),
                                FLumetta->Situation())));
        DESKTOP_TRY_VERIFY(HasState("_NET_WM_STATE_SKIP_TASKBAR"));
        DESKTOP_TRY_VERIFY(HasState("_NET_WM_STATE_SKIP_PAGER"));
        DESKTOP_TRY_COMPARE(FLumetta->Rect(), QRect(place, QSize(210, 18)));
        DESKTOP_TRY_COMPARE(FSession->FrameRect(FLumetta->WindowId()), FLumetta->Rect());
        QVERIFY(FSession->WindowShown(FLumetta->WindowId()));
        // In the manager's care where the manager shows it as it asks.
        QFETCH_GLOBAL(QString, desktop);
        DESKTOP_TRY_COMPARE(FSession->Unmanaged(FLumetta->WindowId()),
                            X11Session::OverrulesBorderlessWindows(desktop));
    }

    // Opens the options dialog from the strip's menu by mouse, as the Return
    // of the keyboard's way would reach the dialog, and waits for its focus.
    void OpenOptions(QString& dialog) {
        QVERIFY(FLumetta->ClickMenuItem(TStripMenu::Options));
        dialog = FLumetta->WaitForWindow(DialogCaption);
        QVERIFY2(!dialog.isEmpty(), qPrintable(FLumetta->Seen()));
        DESKTOP_TRY_COMPARE(FSession->ActiveWindow(), dialog);
    }

    // Letters for the dialog's interval, applied: the error box, with the focus.
    void ShowIntervalError(QString& box) {
        Xdotool({"key", "--delay", "50", "ctrl+a", "BackSpace"});
        Xdotool({"type", "--delay", "30", "abc"});
        Xdotool({"key", "Return"});
        box = FLumetta->WaitForWindow(BoxCaption);
        QVERIFY2(!box.isEmpty(), qPrintable("no message box came up: " + FLumetta->Seen()));
        DESKTOP_TRY_COMPARE(FSession->ActiveWindow(), box);
    }

    // Drags the strip by a point of it with a mouse button, in steps.
    void Drag(int button, QPoint grip, QPoint by) const {
        const QPoint from = FLumetta->Rect().topLeft() + grip;
        MoveMouse(from);
        Xdotool({"mousedown", QString::number(button)});
        for (int step = 1; step <= 4; ++step) {
            MoveMouse(from + by * step / 4);
        }
        Xdotool({"mouseup", QString::number(button)});
    }

    // Puts the strip over the middle of a window and checks that the window
    // is in front of it: stacked above it, and none of the strip's pixels
    // on the screen where they overlap.
    void VerifyInFrontOfTheStrip(const QString& window) {
        const QRect frame = FSession->FrameRect(window);
        if (!frame.contains(FLumetta->Rect())) {
            const QPoint place = frame.center() - QPoint(105, 9);
            Xdotool({"windowmove", FLumetta->WindowId(), QString::number(place.x()),
                     QString::number(place.y())});
            DESKTOP_TRY_COMPARE(FLumetta->Rect().topLeft(), place);
        }
        QFETCH_GLOBAL(QString, desktop);
        if (desktop == QLatin1String("fluxbox")) {
            QEXPECT_FAIL("",
                         "fluxbox 1.3.5 keeps a transient of the dialog below the on-top strip, "
                         "whatever the transient's own on-top state",
                         Abort);
        }
        DESKTOP_TRY_VERIFY(FSession->StackedAbove(window, FLumetta->WindowId()));
        auto stripShows = [&] {
            const QImage shown = FSession->Screenshot().copy(FLumetta->Rect());
            for (int y = 0; y < shown.height(); ++y) {
                for (int x = 0; x < shown.width(); ++x) {
                    if (shown.pixel(x, y) == Blue) {
                        return true;
                    }
                }
            }
            return false;
        };
        DESKTOP_TRY_VERIFY(!stripShows());
        QVERIFY(FSession->WindowShown(window));
    }

private slots:
    void initTestCase_data() {
        QStringList desktops;
        for (const QString& desktop :
             X11Session::WindowManagers() + X11Session::WaylandCompositors()) {
            if (X11Session::TakesSyntheticInput(desktop)) {
                desktops << desktop;
            }
        }
        DesktopSessions::AddRows(desktops);
    }
    // One session per desktop, started when its first test runs and kept for
    // the others: Qt Test runs each test function under every row in turn.
    void init() {
        QFETCH_GLOBAL(QString, desktop);
        CHECKED(UseSession(desktop));
        NewHome();
    }
    void cleanup() { DropProgram(); }
    void cleanupTestCase() { StopSessions(); }

    void stripIsBorderlessOnTopAndOffTheTaskbar_data() {
        QTest::addColumn<std::optional<QPoint>>("stored");
        QTest::newRow("first start") << std::optional<QPoint>();
        QTest::newRow("stored place") << std::optional<QPoint>(QPoint(100, 50));
        QTest::newRow("at the screen's corner") << std::optional<QPoint>(QPoint(0, 0));
    }
    void stripIsBorderlessOnTopAndOffTheTaskbar() {
        QFETCH(std::optional<QPoint>, stored);
        CHECKED(StartLumetta(stored));
        CHECKED(VerifyStrip(stored.value_or(QPoint(320, 320)), true));

        // Painted where it stands: the blue background and red captions.
        const QImage strip = FSession->Screenshot(FLumetta->WindowId());
        QCOMPARE(strip.size(), QSize(210, 18));
        QCOMPARE(strip.pixel(209, 0), Blue);
        int red = 0;
        for (int y = 0; y < 18; ++y) {
            for (int x = 0; x < 210; ++x) {
                red += strip.pixel(x, y) == Red ? 1 : 0;
            }
        }
        QVERIFY(red > 50);
    }

    // The toggle makes the window anew each time: the new window must come
    // back at the same place with the same state but for on-top.
    void alwaysOnTopToggleKeepsTheRestOfTheState() {
        CHECKED(StartLumetta(QPoint(200, 100)));
        for (const bool onTop : {false, true, false}) {
            QVERIFY(FLumetta->ChooseMenuItem(TStripMenu::OnTop));
            CHECKED(VerifyStrip(QPoint(200, 100), onTop));
        }
        CHECKED(CloseThroughMenu());
        QVERIFY(ReadFileBytes(FLumetta->HivePath()).contains("\"fsStayOnTop\"=dword:00000000\n"));
    }

    // Another program's window, brought up and activated over the strip's
    // place, stays below it: under a tiling manager it fills the screen.
    void stripStaysAboveAnActivatedWindow() {
        CHECKED(StartLumetta(QPoint(100, 50)));
        QProcess other;
        other.setProcessEnvironment(FSession->Environment());
        other.start("xlogo", {"-geometry", "300x200+50+20"});
        QVERIFY(other.waitForStarted());
        const auto stop = qScopeGuard([&other] {
            other.kill();
            other.waitForFinished();
        });
        // xlogo names no process on its window, only itself.
        const QString otherId = FSession->FindWindow("xlogo");
        QVERIFY(!otherId.isEmpty());
        DESKTOP_TRY_VERIFY(FSession->FrameRect(otherId).intersects(QRect(100, 50, 210, 18)));
        Xdotool({"windowactivate", otherId});
        DESKTOP_TRY_COMPARE(FSession->ActiveWindow(), otherId);
        if (FSession->StacksAsTheXServer()) {
            DESKTOP_TRY_VERIFY(FSession->StackedAbove(FLumetta->WindowId(), otherId));
        }
        // What the person sees: the strip's blue ground at its right end.
        if (FSession->ShowsTheScreen()) {
            DESKTOP_TRY_COMPARE(FSession->ScreenAsShown().pixel(100 + 209, 50), Blue);
        }
        CHECKED(VerifyStrip(QPoint(100, 50), true));
    }

    void ordinaryWindowAtStartIsStillOffTheTaskbar() {
        CHECKED(StartLumetta(QPoint(100, 50), false));
        CHECKED(VerifyStrip(QPoint(100, 50), false));
        QVERIFY(FLumetta->ChooseMenuItem(TStripMenu::OnTop));
        CHECKED(VerifyStrip(QPoint(100, 50), true));
    }

    // The file chooser and the message boxes come in front of the on-top
    // strip where they overlap it, as the window manager stacks them: each
    // stays on top beside it. The strip is put over the middle of each that
    // the window manager placed clear of it.
    void chooserAndBoxesComeInFrontOfTheStrip() {
        CHECKED(StartLumetta());
        QString dialog;
        CHECKED(OpenOptions(dialog));

        QString box;
        CHECKED(ShowIntervalError(box));
        CHECKED(VerifyInFrontOfTheStrip(box));
        Xdotool({"windowactivate", "--sync", box});
        Xdotool({"key", "Return"});
        DESKTOP_TRY_VERIFY(!FSession->WindowShown(box));

        // 参照 opens the chooser, over the strip where the dialog is under it.
        Xdotool({"windowactivate", "--sync", dialog});
        MoveMouse(FSession->WindowRect(dialog).topLeft() + QPoint(176 + 36, 112 + 12));
        Xdotool({"click", "1"});
        const QString chooser = FLumetta->WaitForWindow(ChooserCaption);
        QVERIFY2(!chooser.isEmpty(),
                 qPrintable("the file chooser did not come up: " + FLumetta->Seen()));
        DESKTOP_TRY_COMPARE(FSession->ActiveWindow(), chooser);
        CHECKED(VerifyInFrontOfTheStrip(chooser));
        Xdotool({"key", "Escape"});
        DESKTOP_TRY_VERIFY(!FSession->WindowShown(chooser));
    }

    void leftDragMovesTheStripAndCloseStoresThePlace() {
        CHECKED(StartLumetta());
        Drag(1, QPoint(200, 9), QPoint(-220, -270));
        DESKTOP_TRY_COMPARE(FLumetta->Rect().topLeft(), QPoint(100, 50));
        CHECKED(VerifyStrip(QPoint(100, 50), true));
        CHECKED(CloseThroughMenu());
        const QByteArray hive = ReadFileBytes(FLumetta->HivePath());
        QVERIFY2(hive.contains("\"FMain->Left\"=dword:00000064\n") &&
                     hive.contains("\"FMain->Top\"=dword:00000032\n"),
                 hive.constData());
    }

    // The place read at start, the place shown and the place stored at the
    // close are one point, under every manager: five runs over the file that
    // the last close wrote, each with a toggle of 常に表示する and a drag,
    // never move the strip by a pixel of their own. The toggles keep the
    // rest of the window manager's state as it was.
    void placeNeverDrifts() {
        QPoint place(200, 100);
        bool onTop = true;
        CHECKED(Start(HiveAt(place, onTop)));
        for (int run = 0; run < 5; ++run) {
            if (run > 0) {
                CHECKED(Start());
            }
            CHECKED(VerifyStrip(place, onTop));
            // Besides the states that the toggle and the focus change.
            auto otherStates = [this] {
                QStringList states = FSession->NetWmState(FLumetta->WindowId());
                for (const char* changing : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STAYS_ON_TOP",
                                             "_NET_WM_STATE_FOCUSED"}) {
                    states.removeAll(QLatin1String(changing));
                }
                states.sort();
                return states;
            };
            const QStringList others = otherStates();
            QVERIFY(FLumetta->ChooseMenuItem(TStripMenu::OnTop));
            onTop = !onTop;
            CHECKED(VerifyStrip(place, onTop));
            DESKTOP_TRY_COMPARE(otherStates(), others);

            const QPoint by = run % 2 == 0 ? QPoint(30, 20) : QPoint(-50, 10);
            Drag(1, QPoint(200, 9), by);
            place += by;
            DESKTOP_TRY_COMPARE(FLumetta->Rect().topLeft(), place);
            CHECKED(CloseThroughMenu());
            const QByteArray hive = ReadFileBytes(FLumetta->HivePath());
            using namespace SettingsFile;
            QVERIFY2(hive.contains(Value("FMain->Left", Dword(place.x()))) &&
                         hive.contains(Value("FMain->Top", Dword(place.y()))) &&
                         hive.contains(Value("fsStayOnTop", Dword(onTop ? 1 : 0))),
                     hive.constData());
        }
    }

    void rightDragMovesThenOpensTheMenuAtTheRelease() {
        CHECKED(StartLumetta());
        Drag(3, QPoint(5, 5), QPoint(-80, 60));
        DESKTOP_TRY_COMPARE(FLumetta->Rect().topLeft(), QPoint(320 - 80, 320 + 60));
        const QString menu = FLumetta->MenuWindow();
        QVERIFY(!menu.isEmpty());
        DESKTOP_TRY_COMPARE(FSession->WindowRect(menu).topLeft(),
                            QPoint(320 - 80 + 5, 320 + 60 + 5));
        Xdotool({"key", "Escape"});
        DESKTOP_TRY_VERIFY(!FSession->WindowShown(menu));
    }

    // The dialog opens under the strip with the focus; an error box comes in
    // front of it with the focus, and closing the box gives the focus back.
    void optionsDialogAndMessageBoxTakeAndHandBackTheFocus() {
        CHECKED(StartLumetta());
        QString dialog;
        CHECKED(OpenOptions(dialog));
        // Under the strip by its frame, where the window manager lets a
        // window say where it goes: herbstluftwm puts the window's own area
        // at the place asked and its frame around it, whatever the window's
        // gravity, and sway floats every dialog in the screen's middle.
        QFETCH_GLOBAL(QString, desktop);
        if (desktop == QLatin1String("herbstluftwm")) {
            DESKTOP_TRY_COMPARE(FSession->WindowRect(dialog).topLeft(), QPoint(320, 338));
        } else if (desktop == QLatin1String("sway")) {
            DESKTOP_TRY_COMPARE(FSession->FrameRect(dialog).center().x(),
                                FSession->WindowRect("root").center().x());
        } else {
            DESKTOP_TRY_COMPARE(FSession->FrameRect(dialog).topLeft(), QPoint(320, 338));
        }
        QCOMPARE(FSession->WindowRect(dialog).size(), TFOption::ClientSize);

        QString box;
        CHECKED(ShowIntervalError(box));
        DESKTOP_TRY_VERIFY(FSession->StackedAbove(box, dialog));
        Xdotool({"key", "Return"});
        DESKTOP_TRY_VERIFY(!FSession->WindowShown(box));
        DESKTOP_TRY_COMPARE(FSession->ActiveWindow(), dialog);
        QVERIFY(FSession->WindowShown(dialog));
        // The strip kept its state while the dialog and the box came and went.
        CHECKED(VerifyStrip(QPoint(320, 320), true));
    }
};

QTEST_MAIN(TestDesktops)
#include "tst_desktops.moc"
