// SPDX-License-Identifier: MIT
// The verdict on the window manager's answer to the borderless strip, from
// the facts the X server gives, as each manager and each start order gives
// them: no X server, one row a situation.

#include "forms/ManagerVerdict.h"

#include <QtTest>

Q_DECLARE_METATYPE(TManagerFacts)
Q_DECLARE_METATYPE(TManagerVerdict)

namespace {
const QRect Asked(320, 320, 210, 18);

// A manager that takes the strip and shows it as it asks, without a frame.
TManagerFacts HonouringFacts() {
    TManagerFacts facts;
    facts.ManagerRuns = true;
    facts.Viewable = true;
    facts.Taken = true;
    facts.Client = Asked;
    facts.Outer = Asked;
    facts.Asked = Asked;
    facts.AskedAbove = true;
    return facts;
}
} // namespace

class TestManagerVerdict : public QObject {
    Q_OBJECT

private slots:
    void judge_data() {
        QTest::addColumn<TManagerFacts>("facts");
        QTest::addColumn<TManagerVerdict>("verdict");
        using enum TManagerVerdict;

        TManagerFacts facts = HonouringFacts();
        QTest::newRow("shown as asked (openbox)") << facts << Honoured;

        facts = HonouringFacts();
        facts.ManagerRuns = false;
        facts.Taken = false;
        QTest::newRow("no manager at all") << facts << TakeOutOfCare;

        // A manager that answers late, stopped or started after the strip:
        // nothing is judged until it has taken the window, however long.
        facts = HonouringFacts();
        facts.Viewable = false;
        facts.Taken = false;
        QTest::newRow("not yet mapped by the manager") << facts << NoVerdictYet;
        facts = HonouringFacts();
        facts.Taken = false;
        QTest::newRow("mapped, not yet taken") << facts << NoVerdictYet;
        facts = HonouringFacts();
        facts.Viewable = false;
        QTest::newRow("taken, not yet mapped") << facts << NoVerdictYet;
        facts = HonouringFacts();
        facts.Taken = false;
        facts.Client.setSize(QSize(210, 50));
        facts.Outer = facts.Client;
        QTest::newRow("resized before it is taken") << facts << NoVerdictYet;

        facts = HonouringFacts();
        facts.Client.setSize(QSize(210, 50));
        facts.Outer = facts.Client;
        QTest::newRow("made taller (i3)") << facts << TakeOutOfCare;
        facts = HonouringFacts();
        facts.Client = QRect(340, 340, 1000, 700);
        facts.Outer = facts.Client;
        QTest::newRow("tiled (bspwm, sway)") << facts << TakeOutOfCare;
        facts = HonouringFacts();
        facts.ClientBorder = 1;
        facts.Outer = Asked.adjusted(0, 0, 2, 2);
        QTest::newRow("a border of the server's (awesome, bspwm)") << facts << TakeOutOfCare;
        facts = HonouringFacts();
        facts.Client = Asked.translated(4, 22);
        facts.Outer = Asked.adjusted(0, 0, 8, 26);
        facts.FrameExtents = QMargins(4, 22, 4, 4);
        QTest::newRow("framed with a title") << facts << TakeOutOfCare;
        facts = HonouringFacts();
        facts.Client = Asked.translated(0, 16);
        facts.Outer = Asked.adjusted(0, 0, 0, 16);
        QTest::newRow("framed without saying so (herbstluftwm)") << facts << TakeOutOfCare;
        // fluxbox 1.3 frames a new window with a title, shrinks the frame
        // to take it away, then moves the window up into it.
        facts = HonouringFacts();
        facts.Client = Asked.translated(0, 18);
        QTest::newRow("a frame that does not hold the window yet") << facts << NoVerdictYet;
        facts = HonouringFacts();
        facts.Client.setSize(QSize(210, 32));
        facts.Outer = QRect(316, 298, 218, 44);
        facts.FrameExtents = QMargins(4, 22, 4, -10);
        QTest::newRow("a title that overhangs its frame (herbstluftwm)") << facts << TakeOutOfCare;
        facts = HonouringFacts();
        facts.FrameExtents = QMargins(0, 0, 0, 1);
        QTest::newRow("a frame it says it draws") << facts << TakeOutOfCare;
        facts = HonouringFacts();
        facts.Client.moveTopLeft(QPoint(407, 375));
        facts.Outer = facts.Client;
        QTest::newRow("placed by the manager (weston)") << facts << TakeOutOfCare;

        facts = HonouringFacts();
        facts.Client = QRect(321, 319, 211, 18);
        facts.Outer = facts.Client;
        QTest::newRow("one pixel off at a fractional scale") << facts << Honoured;

        // A drag asks for a place with each motion; a loaded manager carries
        // them out in turn.
        facts = HonouringFacts();
        facts.Asked.moveTopLeft(QPoint(400, 360));
        facts.PendingPlaces = {QPoint(340, 330), QPoint(360, 340), QPoint(380, 350)};
        facts.Client.moveTopLeft(QPoint(360, 340));
        facts.Outer = facts.Client;
        QTest::newRow("still carrying out a drag's places") << facts << NoVerdictYet;
        facts.Client.moveTopLeft(QPoint(400, 360));
        facts.Outer = facts.Client;
        QTest::newRow("done with a drag's places") << facts << Honoured;
        facts.Client.moveTopLeft(QPoint(10, 10));
        facts.Outer = facts.Client;
        QTest::newRow("a place of none of a drag's") << facts << TakeOutOfCare;

        // Managers that take the state of staying above but stack a window
        // of their care over the strip all the same.
        facts = HonouringFacts();
        facts.CoveredByManaged = true;
        QTest::newRow("on top, covered (cwm, Window Maker)") << facts << TakeOutOfCare;
        facts.AskedAbove = false;
        QTest::newRow("not on top, covered") << facts << Honoured;
    }
    void judge() {
        QFETCH(TManagerFacts, facts);
        QFETCH(TManagerVerdict, verdict);
        QCOMPARE(JudgeManager(facts), verdict);
    }
};

QTEST_GUILESS_MAIN(TestManagerVerdict)
#include "tst_managerverdict.moc"
