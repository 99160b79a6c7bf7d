// SPDX-License-Identifier: MIT
#include "forms/ScreenPlacement.h"

#include <QtTest>

Q_DECLARE_METATYPE(QList<TScreenArea>)
Q_DECLARE_METATYPE(QList<TScreenScale>)

namespace {
// A 1024 by 768 screen with a 30 pixel panel at its bottom, and a 1280 by
// 1024 screen to its right.
const TScreenArea Left{QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 738)};
const TScreenArea Right{QRect(1024, 0, 1280, 1024), QRect(1024, 0, 1280, 1024)};
const QSize Strip(210, 18);
const QSize Dialog(268, 152);

// One 2560 by 800 server split into two monitors of 1280 by 800, side by
// side, each at a ratio of its own.
QList<TScreenScale> TwoMonitors(qreal left, qreal right) {
    return {TScreenScale{QRect(0, 0, 1280, 800), left},
            TScreenScale{QRect(1280, 0, 1280, 800), right}};
}
} // namespace

// Where the strip and the options dialog go relative to the screens.
class TestScreenPlacement : public QObject {
    Q_OBJECT

private slots:
    // The options dialog next to the strip, on a 1024 by 738 free area.
    void placeBeside_data() {
        QTest::addColumn<QPoint>("strip");
        QTest::addColumn<QPoint>("place");
        QTest::newRow("fits under the strip") << QPoint(320, 320) << QPoint(320, 338);
        QTest::newRow("fits exactly at the corner") << QPoint(756, 568) << QPoint(756, 586);
        QTest::newRow("near the bottom: above") << QPoint(320, 700) << QPoint(320, 548);
        QTest::newRow("near the right edge: shifted left") << QPoint(900, 100) << QPoint(756, 118);
        QTest::newRow("bottom-right corner: above, shifted left")
            << QPoint(814, 720) << QPoint(756, 568);
        QTest::newRow("under the panel: above, clear of the panel")
            << QPoint(100, 745) << QPoint(100, 586);
        QTest::newRow("partly off the left edge") << QPoint(-100, 100) << QPoint(0, 118);
        QTest::newRow("off the bottom: above, within the area")
            << QPoint(100, 2000) << QPoint(100, 586);
    }
    void placeBeside() {
        QFETCH(QPoint, strip);
        QFETCH(QPoint, place);
        QCOMPARE(PlaceBeside(QRect(strip, Strip), Dialog, Left.Available), place);
    }

    void placeBesideOnAnAreaTooSmall() {
        // The top-left corner stays within the area.
        QCOMPARE(PlaceBeside(QRect(QPoint(100, 100), Strip), Dialog, QRect(0, 0, 200, 100)),
                 QPoint(0, 0));
    }

    // The strip's place at start: moved only when no pixel of it is on a screen.
    void keptOnScreen_data() {
        QTest::addColumn<QList<TScreenArea>>("screens");
        QTest::addColumn<QPoint>("stored");
        QTest::addColumn<QPoint>("place");
        const QList<TScreenArea> one{Left};
        const QList<TScreenArea> two{Left, Right};
        QTest::newRow("on the screen") << one << QPoint(320, 320) << QPoint(320, 320);
        QTest::newRow("one pixel on the left edge") << one << QPoint(-209, 0) << QPoint(-209, 0);
        QTest::newRow("one pixel on the bottom-right corner")
            << one << QPoint(1023, 767) << QPoint(1023, 767);
        QTest::newRow("under the panel: on the screen")
            << one << QPoint(100, 750) << QPoint(100, 750);
        QTest::newRow("just off the left edge") << one << QPoint(-210, 100) << QPoint(0, 100);
        QTest::newRow("far above") << one << QPoint(500, -5000) << QPoint(500, 0);
        QTest::newRow("below: into the free area") << one << QPoint(100, 800) << QPoint(100, 720);
        QTest::newRow("far off the bottom-right corner")
            << one << QPoint(5000, 5000) << QPoint(814, 720);
        QTest::newRow("on the second screen") << two << QPoint(2000, 900) << QPoint(2000, 900);
        QTest::newRow("right of the second screen: onto it")
            << two << QPoint(2400, 100) << QPoint(2094, 100);
        QTest::newRow("below the first screen: onto it")
            << two << QPoint(100, 1100) << QPoint(100, 720);
        QTest::newRow("below both, nearer the second")
            << two << QPoint(1500, 1100) << QPoint(1500, 1006);
        QTest::newRow("no screens: unchanged")
            << QList<TScreenArea>() << QPoint(-5000, -5000) << QPoint(-5000, -5000);
    }
    void keptOnScreen() {
        QFETCH(QList<TScreenArea>, screens);
        QFETCH(QPoint, stored);
        QFETCH(QPoint, place);
        QCOMPARE(KeptOnScreen(QRect(stored, Strip), screens), place);
    }

    void screenNearPrefersTheLargerShare() {
        // 10 pixels on the first screen, 200 on the second.
        const std::optional<TScreenArea> screen =
            ScreenNear(QRect(QPoint(1014, 0), Strip), {Left, Right});
        QVERIFY(screen);
        QCOMPARE(screen->Geometry, Right.Geometry);
        QVERIFY(!ScreenNear(QRect(QPoint(0, 0), Strip), {}));
    }

    // The server's pixels of a window's outer rectangle to Qt's: each
    // screen keeps its origin and scales the offset within it by its own
    // ratio, whichever screen the point would belong to at another ratio.
    void fromNativePixels_data() {
        QTest::addColumn<QList<TScreenScale>>("screens");
        QTest::addColumn<QRect>("native");
        QTest::addColumn<QPoint>("independent");
        QTest::newRow("unscaled") << TwoMonitors(1, 1) << QRect(1480, 200, 210, 18)
                                  << QPoint(1480, 200);
        QTest::newRow("2;2, on the left screen")
            << TwoMonitors(2, 2) << QRect(200, 400, 420, 36) << QPoint(100, 200);
        QTest::newRow("2;2, on the right screen: its own origin")
            << TwoMonitors(2, 2) << QRect(1680, 400, 420, 36) << QPoint(1480, 200);
        QTest::newRow("1;2, on the left screen: unscaled")
            << TwoMonitors(1, 2) << QRect(200, 400, 210, 18) << QPoint(200, 400);
        QTest::newRow("1;2, on the right screen")
            << TwoMonitors(1, 2) << QRect(1680, 400, 420, 36) << QPoint(1480, 200);
        QTest::newRow("1.5 on the right screen")
            << TwoMonitors(1.5, 1.5) << QRect(1580, 300, 315, 27) << QPoint(1480, 200);
        QTest::newRow("1.5, one pixel is two thirds: rounded up")
            << TwoMonitors(1.5, 1.5) << QRect(1281, 1, 315, 27) << QPoint(1281, 1);
        QTest::newRow("1.5, two pixels are four thirds: rounded down")
            << TwoMonitors(1.5, 1.5) << QRect(1282, 2, 315, 27) << QPoint(1281, 1);
        QTest::newRow("corner on the left, centre on the right: the right's")
            << TwoMonitors(2, 2) << QRect(1100, 100, 420, 36) << QPoint(1190, 50);
        QTest::newRow("centre on the left, corner too")
            << TwoMonitors(1, 2) << QRect(1100, 100, 210, 18) << QPoint(1100, 100);
        QTest::newRow("right of every screen: the nearest")
            << TwoMonitors(1, 2) << QRect(3000, 100, 420, 36) << QPoint(2140, 50);
        QTest::newRow("above the left screen: the nearest")
            << TwoMonitors(2, 1) << QRect(100, -400, 420, 36) << QPoint(50, -200);
        QTest::newRow("no screens: unchanged")
            << QList<TScreenScale>() << QRect(1680, 400, 420, 36) << QPoint(1680, 400);
    }
    void fromNativePixels() {
        QFETCH(QList<TScreenScale>, screens);
        QFETCH(QRect, native);
        QFETCH(QPoint, independent);
        QCOMPARE(FromNativePixels(native, screens), independent);
    }

    // A place in Qt's pixels taken to the server's and read back is the same
    // place, at every ratio of 1 or more: a stored place never wanders.
    void placesComeBackUnchanged_data() {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("1") << qreal(1);
        QTest::newRow("1.25") << qreal(1.25);
        QTest::newRow("1.5") << qreal(1.5);
        QTest::newRow("1.75") << qreal(1.75);
        QTest::newRow("2") << qreal(2);
        QTest::newRow("3") << qreal(3);
    }
    void placesComeBackUnchanged() {
        QFETCH(qreal, ratio);
        for (const QList<TScreenScale>& screens :
             {TwoMonitors(ratio, ratio), TwoMonitors(1, ratio), TwoMonitors(ratio, 1)}) {
            for (const QRect& screen : {screens[0].Native, screens[1].Native}) {
                // Every place within the screen's first 200 by 10 pixels, in
                // Qt's pixels: its origin is the same in both.
                for (int y = 0; y < 10; ++y) {
                    for (int x = 0; x < 200; ++x) {
                        const QRect place(screen.topLeft() + QPoint(x, y), Strip);
                        const QRect native(ToNativePixels(place, screens), Strip * ratio);
                        QCOMPARE(FromNativePixels(native, screens), place.topLeft());
                    }
                }
            }
        }
    }

    // The pointer's place as Qt gives it, with fractions of its pixels, back
    // in the server's pixels: through the screen that holds it, exactly.
    void pointerToNativePixels_data() {
        QTest::addColumn<QList<TScreenScale>>("screens");
        QTest::addColumn<QPointF>("independent");
        QTest::addColumn<QPointF>("native");
        QTest::newRow("1;2, on the right screen, half a pixel of Qt's")
            << TwoMonitors(1, 2) << QPointF(1280.5, 10) << QPointF(1281, 20);
        QTest::newRow("1;2, on the left screen")
            << TwoMonitors(1, 2) << QPointF(1279, 10) << QPointF(1279, 10);
        QTest::newRow("2;1, a fraction short of the left screen's edge")
            << TwoMonitors(2, 1) << QPointF(639.5, 0) << QPointF(1279, 0);
        QTest::newRow("2;1, on the right screen: its own origin")
            << TwoMonitors(2, 1) << QPointF(1281, 5) << QPointF(1281, 5);
        QTest::newRow("1.5, two thirds of a pixel of Qt's")
            << TwoMonitors(1.5, 1.5) << QPointF(1280 + 2.0 / 3, 0) << QPointF(1281, 0);
        QTest::newRow("in the gap that 2;2 leaves: the nearer screen")
            << TwoMonitors(2, 2) << QPointF(1200, 10) << QPointF(1120, 20);
        QTest::newRow("no screens: unchanged")
            << QList<TScreenScale>() << QPointF(1280.5, 10) << QPointF(1280.5, 10);
    }
    void pointerToNativePixels() {
        QFETCH(QList<TScreenScale>, screens);
        QFETCH(QPointF, independent);
        QFETCH(QPointF, native);
        const QPointF mapped = ToNativePixels(independent, screens);
        QVERIFY2(qFuzzyCompare(mapped.x(), native.x()) && qFuzzyCompare(mapped.y(), native.y()),
                 qPrintable(QStringLiteral("%1,%2").arg(mapped.x()).arg(mapped.y())));
    }

    void screenHoldingPrefersTheCentre() {
        const QList<QRect> screens{Left.Geometry, Right.Geometry};
        // The corner on the first screen, the centre on the second.
        QCOMPARE(ScreenHolding(QRect(QPoint(1000, 0), Strip), screens), qsizetype(1));
        QCOMPARE(ScreenHolding(QRect(QPoint(900, 0), Strip), screens), qsizetype(0));
        // Below both: the nearer.
        QCOMPARE(ScreenHolding(QRect(QPoint(1500, 1100), Strip), screens), qsizetype(1));
        QVERIFY(!ScreenHolding(QRect(QPoint(0, 0), Strip), {}));
    }
};

QTEST_MAIN(TestScreenPlacement)
#include "tst_screenplacement.moc"
