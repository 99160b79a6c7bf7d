// SPDX-License-Identifier: MIT
// TGraphicControl: painting through a canvas bound to the control, the two
// kinds of repaint request, bounds, colour, hint and mouse routing.

#include "forms/Application.h"
#include "forms/DirectPut.h"
#include "forms/GraphicControl.h"
#include "graphics/Canvas.h"
#include "support/Backdrop.h"

#include <QtTest>

namespace {

// Fills far more than its own area, so that clipping shows, and counts its paints.
class Probe : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;

    int paints = 0;

protected:
    void Paint() override {
        ++paints;
        Canvas()->Brush.Color = QColor(255, 0, 0);
        Canvas()->FillRect(Rect(-50, -50, 100, 100));
    }
};

// Shows the parent with the control at (5, 3), 4 by 2, opaque, and lets Qt
// paint it; false when the window never showed.
bool ShowOpaque(Backdrop& parent, Probe& control) {
    control.SetBounds(5, 3, 4, 2);
    control.SetControlStyle(csOpaque);
    parent.show();
    if (!QTest::qWaitForWindowExposed(&parent)) {
        return false;
    }
    Settle();
    return true;
}

} // namespace

class TestGraphicControl : public QObject {
    Q_OBJECT

private slots:
    void paintIsClippedToTheControl() {
        Backdrop parent(QSize(40, 20));
        Probe control(&parent);
        control.SetBounds(5, 3, 4, 2);

        const QImage image = parent.grab().toImage();

        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const bool inside = QRect(5, 3, 4, 2).contains(x, y);
                QCOMPARE(image.pixel(x, y), inside ? qRgb(255, 0, 0) : Backdrop::Magenta);
            }
        }
    }

    void invalidate_data() {
        QTest::addColumn<bool>("opaque");
        QTest::newRow("opaque: the control alone") << true;
        QTest::newRow("not opaque: what lies beneath first") << false;
    }

    void invalidate() {
        QFETCH(bool, opaque);
        Backdrop parent(QSize(40, 20));
        Probe control(&parent);
        control.SetBounds(5, 3, 4, 2);
        control.SetControlStyle(opaque ? TControlStyle(csOpaque) : TControlStyle());
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        Settle();
        parent.painted = QRegion();
        control.paints = 0;

        control.Invalidate();
        Settle();

        QCOMPARE(control.paints, 1);
        QCOMPARE(parent.painted.intersects(control.geometry()), !opaque);
    }

    // A repaint of a control's area draws the controls lying over it again,
    // over its new pixels, as the background image's repaint does for the
    // digit labels; controls beneath or beside it stay as they are.
    void invalidateRepaintsTheControlsOverIt_data() {
        QTest::addColumn<bool>("opaque");
        QTest::newRow("opaque") << true;
        QTest::newRow("not opaque") << false;
    }

    void invalidateRepaintsTheControlsOverIt() {
        QFETCH(bool, opaque);
        Backdrop parent(QSize(60, 20));
        Probe beneath(&parent);
        beneath.SetBounds(0, 0, 10, 10);
        beneath.SetControlStyle(csOpaque);
        Probe control(&parent);
        control.SetBounds(5, 2, 30, 10);
        control.SetControlStyle(opaque ? TControlStyle(csOpaque) : TControlStyle());
        Probe over(&parent);
        over.SetBounds(20, 4, 8, 4);
        over.SetControlStyle(csOpaque);
        Probe beside(&parent);
        beside.SetBounds(40, 0, 8, 4);
        beside.SetControlStyle(csOpaque);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        Settle();
        beneath.paints = control.paints = over.paints = beside.paints = 0;

        control.Invalidate();
        Settle();

        QCOMPARE(control.paints, 1);
        QCOMPARE(over.paints, 1);
        QCOMPARE(beside.paints, 0);
        QCOMPARE(beneath.paints, opaque ? 0 : 1);
    }

    // The one erasing request of an opaque control: its style loses csOpaque
    // around the call and gets it back at once.
    void erasingRequestOfAnOpaqueControl() {
        Backdrop parent(QSize(40, 20));
        Probe control(&parent);
        QVERIFY(ShowOpaque(parent, control));
        parent.painted = QRegion();

        control.SetControlStyle(control.ControlStyle() & ~TControlStyle(csOpaque));
        control.Invalidate();
        control.SetControlStyle(control.ControlStyle() | csOpaque);
        Settle();

        QCOMPARE(parent.painted.intersects(control.geometry()), true);
        QVERIFY(control.testAttribute(Qt::WA_OpaquePaintEvent));
        parent.painted = QRegion();
        control.Invalidate();
        Settle();
        QCOMPARE(parent.painted.intersects(control.geometry()), false);
    }

    void settingBoundsToTheirValuesRepaintsNothing() {
        Backdrop parent(QSize(40, 20));
        Probe control(&parent);
        control.SetBounds(5, 3, 4, 2);
        control.SetControlStyle(csOpaque);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        Settle();
        control.paints = 0;

        control.SetLeft(5);
        control.SetTop(3);
        control.SetWidth(4);
        control.SetHeight(2);
        control.SetBounds(5, 3, 4, 2);
        Settle();
        QCOMPARE(control.paints, 0);

        control.SetWidth(6);
        Settle();
        QCOMPARE(control.geometry(), QRect(5, 3, 6, 2));
        QCOMPARE(control.paints, 1);
    }

    void colorFollowsTheParentUntilSet() {
        Backdrop parent(QSize(40, 20));
        Probe control(&parent);
        QCOMPARE(control.Color(), QColor(0, 0, 255));
        QVERIFY(control.ParentColor());

        QPalette p = parent.palette();
        p.setColor(QPalette::Window, QColor(0, 128, 0));
        parent.setPalette(p);
        QCOMPARE(control.Color(), QColor(0, 128, 0));

        control.SetColor(QColor(1, 2, 3));
        p.setColor(QPalette::Window, QColor(9, 9, 9));
        parent.setPalette(p);
        QCOMPARE(control.Color(), QColor(1, 2, 3));
        QVERIFY(!control.ParentColor());
    }

    // Where no put reaches the window, as on Qt's offscreen platform (and on
    // Wayland), the direct copy of the steady state draws nothing, asks for
    // nothing and says so: the caller paints as before.
    void copyNowLeavesTheDrawingToThePaintOffTheWindowSystem() {
        Backdrop parent(QSize(40, 20));
        Probe control(&parent);
        QVERIFY(ShowOpaque(parent, control));
        QVERIFY(!CanPutWindowPixels(&parent));
        control.paints = 0;
        parent.painted = QRegion();

        QImage picture(4, 2, QImage::Format_RGB32);
        picture.fill(qRgb(0, 255, 0));
        const TPixelCopy copy{QRect(0, 0, 4, 2), QPoint(0, 0)};
        {
            const TPutHold hold;
            QVERIFY(!control.CopyToScreenNow(picture, std::span(&copy, 1)));
        }
        Settle();

        QCOMPARE(control.paints, 0);
        QVERIFY(parent.painted.isEmpty());
        const QImage screen = parent.screen()->grabWindow(parent.winId()).toImage();
        QCOMPARE(screen.pixel(6, 4), qRgb(255, 0, 0));
    }

    void hintIsTheToolTip() {
        Probe control;
        control.SetHint(QStringLiteral("ＣＰＵ使用率"));
        QCOMPARE(control.toolTip(), QStringLiteral("ＣＰＵ使用率"));
        QCOMPARE(control.Hint(), QStringLiteral("ＣＰＵ使用率"));

        // The hint is the first text this program lays out: the Japanese
        // form fonts are mapped to installed ones just before it shows.
        const QString formFont = QStringLiteral("ＭＳ Ｐゴシック");
        QVERIFY(QFont::substitutes(formFont).isEmpty());
        QHelpEvent help(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
        QCoreApplication::sendEvent(&control, &help);
        QVERIFY(!QFont::substitutes(formFont).isEmpty());
    }

    void controlAddedToAShowingParentIsVisible() {
        Backdrop parent(QSize(40, 20));
        parent.show();
        Probe control(&parent);
        QVERIFY(control.Visible());
        QVERIFY(control.isVisible());
        control.SetVisible(false);
        QVERIFY(!control.isVisible());
    }

    void mouseEventsReachTheBoundHandlers() {
        TApplication application;
        Backdrop parent(QSize(40, 20));
        Probe control(&parent);
        control.SetBounds(5, 3, 10, 8);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QStringList seen;
        control.Mouse.OnMouseDown = [&](QObject* sender, TMouseButton button, TShiftState, int x,
                                        int y) {
            QCOMPARE(sender, &control);
            seen << QStringLiteral("down %1 %2,%3").arg(button).arg(x).arg(y);
        };
        control.Mouse.OnMouseMove = [&](QObject*, TShiftState, int x, int y) {
            seen << QStringLiteral("move %1,%2").arg(x).arg(y);
        };
        control.Mouse.OnMouseUp = [&](QObject*, TMouseButton button, TShiftState, int x, int y) {
            seen << QStringLiteral("up %1 %2,%3").arg(button).arg(x).arg(y);
        };

        QTest::mousePress(&control, Qt::LeftButton, {}, QPoint(2, 1));
        QTest::mouseMove(&control, QPoint(4, 6));
        QTest::mouseRelease(&control, Qt::LeftButton, {}, QPoint(4, 6));

        QCOMPARE(seen, QStringList({QStringLiteral("down 0 2,1"), QStringLiteral("move 4,6"),
                                    QStringLiteral("up 0 4,6")}));
    }
};

QTEST_MAIN(TestGraphicControl)
#include "tst_graphiccontrol.moc"
