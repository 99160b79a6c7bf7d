// SPDX-License-Identifier: MIT
// Two monitors side by side on one X server (Xvfb split by xrandr), each
// with Qt's scale of its own, as a person sets them with
// QT_SCREEN_SCALE_FACTORS or for every program with Xft.dpi. The strip
// stored on the right-hand monitor must come up there, follow a drag exactly
// and be stored where it is, however often it is started again; a strip
// stored on no monitor comes onto the nearest. Under openbox: xfwm4 (4.18)
// keeps every window within the monitor that has the server's one output
// here, and so takes no window onto the right-hand monitor at all.

#include "DesktopSessions.h"
#include "LumettaProcess.h"
#include "support/Check.h"
#include "support/Files.h"
#include "support/SettingsFile.h"
#include "support/WaitUntil.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

using namespace SettingsFile;

namespace {
// The right-hand monitor in the server's pixels.
const QRect RightMonitor(1280, 0, 1280, 800);
} // namespace

class TestScaledScreens : public QObject {
    Q_OBJECT

    DesktopSessions FSessions{X11Session::TScreen::TwoMonitors};
    X11Session* FSession = nullptr;
    std::unique_ptr<QTemporaryDir> FHome;
    std::unique_ptr<LumettaProcess> FLumetta;

    // The scale of the data row: Qt's scale factors, or the X resources.
    void SetUpScale() {
        QFETCH(QString, factors);
        QFETCH(QString, resources);
        QVERIFY(FSession->SetResources(resources));
        FLumetta = std::make_unique<LumettaProcess>(*FSession, FHome->path());
        if (!factors.isEmpty()) {
            FLumetta->SetEnvironment("QT_SCREEN_SCALE_FACTORS", factors);
        }
    }

    // A place in Qt's pixels on the right-hand monitor, in the server's:
    // the monitor's origin is the same in both, and only the offset from it
    // is scaled.
    static QPoint OnRightMonitor(QPoint place, qreal ratio) {
        const QPoint offset = place - RightMonitor.topLeft();
        return RightMonitor.topLeft() +
               QPoint(qRound(offset.x() * ratio), qRound(offset.y() * ratio));
    }

    // Drags the strip by a point of it, in the server's pixels, in steps.
    void Drag(int button, QPoint by) const {
        const QPoint from = FLumetta->Rect().topLeft() + QPoint(20, 9);
        auto move = [&](QPoint to) {
            FSession->Tool("xdotool",
                           {"mousemove", QString::number(to.x()), QString::number(to.y())});
        };
        move(from);
        FSession->Tool("xdotool", {"mousedown", QString::number(button)});
        for (int step = 1; step <= 4; ++step) {
            move(from + by * step / 4);
        }
        FSession->Tool("xdotool", {"mouseup", QString::number(button)});
    }

    QByteArray StoredPlace(QPoint place) const {
        return Value("FMain->Left", Dword(place.x())) + "\n" +
               Value("FMain->Top", Dword(place.y())) + "\n";
    }

private slots:
    void initTestCase_data() { DesktopSessions::AddRows({"openbox"}); }
    void init() {
        FSession = &FSessions.Current();
        QVERIFY2(FSession->Error().isEmpty(), qPrintable(FSession->Error()));
        FHome = std::make_unique<QTemporaryDir>();
    }
    void cleanup() {
        FLumetta.reset();
        FHome.reset();
        if (FSession) {
            FSession->SetResources({});
        }
    }
    void cleanupTestCase() { FSessions.Clear(); }

    void placeStaysThroughRestartsAndDrags_data() {
        QTest::addColumn<QString>("factors");
        QTest::addColumn<QString>("resources");
        // The ratio of the right-hand monitor.
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("unscaled") << "1;1" << QString() << qreal(1);
        QTest::newRow("1.5 on both") << "1.5;1.5" << QString() << qreal(1.5);
        QTest::newRow("2 on both") << "2;2" << QString() << qreal(2);
        QTest::newRow("1 on the left, 2 on the right") << "1;2" << QString() << qreal(2);
        QTest::newRow("2 on the left, 1 on the right") << "2;1" << QString() << qreal(1);
        QTest::newRow("Xft.dpi 192") << QString() << "Xft.dpi: 192\n" << qreal(2);
    }
    // Started three times over the file that each close wrote, dragged with
    // the left button in the second run and the middle one in the third, by
    // distances that are whole pixels at every ratio.
    void placeStaysThroughRestartsAndDrags() {
        QFETCH(qreal, ratio);
        CHECKED(SetUpScale());
        QPoint place(1480, 200);
        QVERIFY(WriteFileBytes(FLumetta->HivePath(), TValues()
                                                         .Set("FMain->Left", Dword(place.x()))
                                                         .Set("FMain->Top", Dword(place.y()))
                                                         .Text()));
        const QList<std::pair<int, QPoint>> drags{{0, {}}, {1, {60, -30}}, {2, {-120, 48}}};
        for (const auto& [button, by] : drags) {
            if (!FLumetta) {
                CHECKED(SetUpScale());
            }
            QVERIFY2(FLumetta->Start(), qPrintable(FLumetta->Seen()));
            const QPoint shown = OnRightMonitor(place, ratio);
            DESKTOP_TRY_COMPARE(FLumetta->Rect().topLeft(), shown);
            if (button != 0) {
                Drag(button, by);
                DESKTOP_TRY_COMPARE(FLumetta->Rect().topLeft(), shown + by);
                place += QPoint(qRound(by.x() / ratio), qRound(by.y() / ratio));
            }
            QVERIFY(FLumetta->ChooseMenuItem(TStripMenu::Close));
            QVERIFY2(FLumetta->WaitForExit(), qPrintable(FLumetta->Seen()));
            const QByteArray hive = ReadFileBytes(FLumetta->HivePath());
            QVERIFY2(hive.contains(StoredPlace(place)), hive.constData());
            // The next run, in the same home, reads this file.
            FLumetta.reset();
        }
    }

    void dragAcrossTheEdgeFollowsThePointer_data() {
        QTest::addColumn<QString>("factors");
        QTest::addColumn<QString>("resources");
        // The stored place, in Qt's pixels, and where the strip stands then.
        QTest::addColumn<QPoint>("place");
        QTest::addColumn<QPoint>("shown");
        // The pointer's travel in the server's pixels, and the place stored
        // after it. The strip starts and ends wholly on one monitor, and the
        // end lies on whole pixels of Qt's on the other.
        QTest::addColumn<QPoint>("by");
        QTest::addColumn<QPoint>("stored");
        // Its size there in the server's pixels: 210 by 18 of Qt's on that
        // monitor, give or take the pixel a fractional scale rounds off.
        QTest::addColumn<QSize>("size");
        QTest::newRow("1;2, left to right")
            << "1;2" << QString() << QPoint(1000, 200) << QPoint(1000, 200) << QPoint(480, 60)
            << QPoint(1380, 130) << QSize(420, 36);
        QTest::newRow("1;2, right to left")
            << "1;2" << QString() << QPoint(1330, 100) << QPoint(1380, 200) << QPoint(-480, 60)
            << QPoint(900, 260) << QSize(210, 18);
        QTest::newRow("2;1, left to right")
            << "2;1" << QString() << QPoint(400, 100) << QPoint(800, 200) << QPoint(680, 60)
            << QPoint(1480, 260) << QSize(210, 18);
        QTest::newRow("2;1, right to left")
            << "2;1" << QString() << QPoint(1400, 200) << QPoint(1400, 200) << QPoint(-600, 60)
            << QPoint(400, 130) << QSize(420, 36);
        QTest::newRow("1;1.5, left to right")
            << "1;1.5" << QString() << QPoint(1000, 200) << QPoint(1000, 200) << QPoint(490, 70)
            << QPoint(1420, 180) << QSize(315, 27);
        QTest::newRow("1.5;1, right to left")
            << "1.5;1" << QString() << QPoint(1400, 200) << QPoint(1400, 200) << QPoint(-500, 70)
            << QPoint(600, 180) << QSize(315, 27);
        QTest::newRow("1.5;1.5, left to right")
            << "1.5;1.5" << QString() << QPoint(600, 100) << QPoint(900, 150) << QPoint(500, 60)
            << QPoint(1360, 140) << QSize(315, 27);
        QTest::newRow("Xft.dpi 192, left to right")
            << QString() << "Xft.dpi: 192\n"
            << QPoint(400, 100) << QPoint(800, 200) << QPoint(600, 60) << QPoint(1340, 130)
            << QSize(420, 36);
    }
    // A drag that takes the pointer and the strip from one monitor onto the
    // other moves the strip's outer corner with the pointer all the way, in
    // the server's pixels, and the place stored at the close brings the
    // strip back to where the drag left it.
    void dragAcrossTheEdgeFollowsThePointer() {
        QFETCH(QPoint, place);
        QFETCH(QPoint, shown);
        QFETCH(QPoint, by);
        QFETCH(QPoint, stored);
        CHECKED(SetUpScale());
        QVERIFY(WriteFileBytes(FLumetta->HivePath(), TValues()
                                                         .Set("FMain->Left", Dword(place.x()))
                                                         .Set("FMain->Top", Dword(place.y()))
                                                         .Text()));
        QVERIFY2(FLumetta->Start(), qPrintable(FLumetta->Output()));
        DESKTOP_TRY_COMPARE(FLumetta->Rect().topLeft(), shown);

        const QPoint from = shown + QPoint(20, 9);
        auto move = [&](QPoint to) {
            FSession->Tool("xdotool",
                           {"mousemove", QString::number(to.x()), QString::number(to.y())});
        };
        move(from);
        FSession->Tool("xdotool", {"mousedown", "1"});
        // Let go also where a check fails on the way, for the next row.
        struct TRelease {
            X11Session* Session;
            ~TRelease() { Session->Tool("xdotool", {"mouseup", "1"}); }
        };
        std::optional<TRelease> release;
        release.emplace(FSession);
        constexpr int Steps = 8;
        for (int step = 1; step <= Steps; ++step) {
            const QPoint travel = by * step / Steps;
            move(from + travel);
            // On the way the strip stands on Qt's whole pixels of the
            // monitor it is on, a pixel of the server off at most.
            DESKTOP_TRY_VERIFY2((FLumetta->Rect().topLeft() - (shown + travel)).manhattanLength() <=
                                    2,
                                qPrintable(QStringLiteral("step %1: at %2,%3 for %4,%5")
                                               .arg(step)
                                               .arg(FLumetta->Rect().left())
                                               .arg(FLumetta->Rect().top())
                                               .arg((shown + travel).x())
                                               .arg((shown + travel).y())));
        }
        release.reset();
        // Qt (6.4) would keep the server's size from the monitor it came from.
        QFETCH(QSize, size);
        DESKTOP_TRY_VERIFY2(std::abs(FLumetta->Rect().width() - size.width()) <= 1 &&
                                std::abs(FLumetta->Rect().height() - size.height()) <= 1,
                            qPrintable(QStringLiteral("%1 by %2")
                                           .arg(FLumetta->Rect().width())
                                           .arg(FLumetta->Rect().height())));
        DESKTOP_TRY_VERIFY2(FLumetta->Rect().topLeft() == shown + by,
                            qPrintable(QStringLiteral("at %1,%2: %3")
                                           .arg(FLumetta->Rect().left())
                                           .arg(FLumetta->Rect().top())
                                           .arg(FLumetta->Output())));

        QVERIFY(FLumetta->ChooseMenuItem(TStripMenu::Close));
        QVERIFY2(FLumetta->WaitForExit(), qPrintable(FLumetta->Output()));
        const QByteArray hive = ReadFileBytes(FLumetta->HivePath());
        QVERIFY2(hive.contains(StoredPlace(stored)),
                 qPrintable(QString::fromUtf8(hive) + FLumetta->Output()));
        FLumetta.reset();
        CHECKED(SetUpScale());
        QVERIFY2(FLumetta->Start(), qPrintable(FLumetta->Output()));
        DESKTOP_TRY_COMPARE(FLumetta->Rect().topLeft(), shown + by);
    }

    void placeOnNoMonitorComesOntoTheNearest_data() { placeStaysThroughRestartsAndDrags_data(); }
    // Right of both monitors: onto the right-hand one, wholly, at its height.
    void placeOnNoMonitorComesOntoTheNearest() {
        QFETCH(qreal, ratio);
        CHECKED(SetUpScale());
        QVERIFY(WriteFileBytes(
            FLumetta->HivePath(),
            TValues().Set("FMain->Left", Dword(5000)).Set("FMain->Top", Dword(200)).Text()));
        QVERIFY2(FLumetta->Start(), qPrintable(FLumetta->Seen()));
        DESKTOP_TRY_VERIFY(RightMonitor.contains(FLumetta->Rect()) &&
                           FLumetta->Rect().right() >= RightMonitor.right() - 2);
        QCOMPARE(FLumetta->Rect().top(), OnRightMonitor(QPoint(1280, 200), ratio).y());
        QVERIFY(std::abs(FLumetta->Rect().width() - 210 * ratio) <= 1);
    }
};

QTEST_MAIN(TestScaledScreens)
#include "tst_scaledscreens.moc"
