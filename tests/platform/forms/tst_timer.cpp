// SPDX-License-Identifier: MIT
#include "core/Exception.h"
#include "forms/Application.h"
#include "forms/MessageBox.h"
#include "forms/Timer.h"
#include "support/ScopedApplication.h"

#include <QtTest>
#include <climits>
#include <optional>

namespace {
// Records the periods asked of the system and can play a system without timers.
class RecordingTimer : public TTimer {
public:
    // One entry for each attempt to start, so the size counts starts and the last entry is the
    // latest period.
    std::vector<int> Requested;
    // While true, the override answers 0, which TTimer takes as a failure to get a timer.
    bool OutOfTimers = false;

protected:
    int StartSystemTimer(int milliseconds) override {
        // Recorded before the outcome is decided, so refused requests are listed too.
        Requested.push_back(milliseconds);
        return OutOfTimers ? 0 : TTimer::StartSystemTimer(milliseconds);
    }
};
} // namespace

// Checks when a TTimer runs: it must be enabled, have a handler and have an interval other than
// zero. The tests read the requested periods from RecordingTimer and let Qt's event loop deliver
// real ticks.
class TestTimer : public QObject {
    Q_OBJECT

    std::optional<TScopedApplication> FApplication;

private slots:
    void init() { FApplication.emplace(); }
    void cleanup() { FApplication.reset(); }

    void startsWithDefaultsOnceBound() {
        RecordingTimer timer;
        QVERIFY(timer.Enabled());
        QCOMPARE(timer.Interval(), 1000u);
        QVERIFY(!timer.Running());
        timer.SetOnTimer([](QObject*) {});
        QVERIFY(timer.Running());
        QCOMPARE(timer.Requested, std::vector<int>{1000});
    }

    void ticksAndIntervalChanges() {
        RecordingTimer timer;
        int ticks = 0;
        // Set before the handler, so that the first start already uses 20 ms and not the default
        // of 1000.
        timer.SetInterval(20);
        timer.SetOnTimer([&](QObject* sender) {
            QCOMPARE(sender, &timer);
            ++ticks;
        });
        QTRY_VERIFY(ticks >= 2);

        timer.SetInterval(0);
        QVERIFY(!timer.Running());
        const int stoppedAt = ticks;
        // Five of the old 20 ms periods, long enough for a timer that was still running to tick.
        QTest::qWait(100);
        QCOMPARE(ticks, stoppedAt);

        timer.SetInterval(30);
        QVERIFY(timer.Running());
        QCOMPARE(timer.Requested.back(), 30);
        QTRY_VERIFY(ticks > stoppedAt);

        // An equal interval does not restart the period.
        const auto starts = timer.Requested.size();
        timer.SetInterval(30);
        QCOMPARE(timer.Requested.size(), starts);
    }

    void disabledTimerDoesNotRun() {
        RecordingTimer timer;
        timer.SetEnabled(false);
        // A handler set while the timer is disabled is kept, and enabling it is then enough to
        // start.
        timer.SetOnTimer([](QObject*) {});
        QVERIFY(!timer.Running());
        timer.SetEnabled(true);
        QVERIFY(timer.Running());
    }

    // The interval is an unsigned 32-bit number but a system timer takes an int. 0x80000000 is one
    // more than INT_MAX, so the first request is cut to INT_MAX while Interval still reports the
    // whole value. Later pieces are not waited for: the first alone lasts over 24 days.
    void longPeriodsRunInPieces_data() {
        QTest::addColumn<quint32>("interval");
        QTest::addColumn<int>("piece");
        QTest::newRow("largest Qt period") << quint32(INT_MAX) << INT_MAX;
        QTest::newRow("just beyond") << quint32(0x80000000u) << INT_MAX;
        QTest::newRow("largest unsigned") << quint32(0xFFFFFFFFu) << INT_MAX;
    }
    void longPeriodsRunInPieces() {
        QFETCH(quint32, interval);
        QFETCH(int, piece);
        RecordingTimer timer;
        timer.SetInterval(interval);
        timer.SetOnTimer([](QObject*) {});
        QVERIFY(timer.Running());
        QCOMPARE(timer.Interval(), interval);
        QCOMPARE(timer.Requested.back(), piece);
    }

    void noTimerLeftRaisesOutOfResources() {
        RecordingTimer timer;
        timer.OutOfTimers = true;
        try {
            timer.SetOnTimer([](QObject*) {});
            QFAIL("no error");
        } catch (const EOutOfResources& error) {
            QCOMPARE(error.Message(), QStringLiteral("ﾀｲﾏｰを取得できません"));
        }
        QVERIFY(!timer.Running());
        // The new interval is kept although the timer could not start.
        try {
            // This raises again because the handler was kept after the first failure, so a new
            // interval leads to another attempt to start.
            timer.SetInterval(500);
            QFAIL("no error");
        } catch (const EOutOfResources&) {
        }
        QCOMPARE(timer.Interval(), 500u);
        QVERIFY(!timer.Running());
    }

    // A tick due in the same pass of the loop as the close that ends the
    // program must not run: the close handler has released what ticks use.
    void noTickOnceTheProgramEnds() {
        RecordingTimer timer;
        int ticks = 0;
        timer.SetInterval(1);
        timer.SetOnTimer([&](QObject*) { ++ticks; });
        QTRY_VERIFY(ticks >= 1);
        Application->Terminate();
        // No events are processed between Terminate and this line, so no tick can slip in before
        // the count is taken.
        const int endedAt = ticks;
        QTest::qWait(50);
        QCOMPARE(ticks, endedAt);
    }

    void errorInTickIsReportedAndTimerGoesOn() {
        RecordingTimer timer;
        int ticks = 0;
        timer.SetInterval(20);
        timer.SetOnTimer([&](QObject*) {
            if (++ticks == 1) {
                throw EConvertError(QStringLiteral("tick failed"));
            }
        });
        QTRY_VERIFY(ticks >= 3);
        // A single entry: the first tick's error is reported once with a full stop added, and the
        // later ticks add nothing.
        QCOMPARE(FApplication->BoxTexts(), QStringList{QStringLiteral("tick failed.")});
    }
};

// Creates no GUI application; the error's text is read back from the scoped application and not
// from a window.
QTEST_GUILESS_MAIN(TestTimer)
#include "tst_timer.moc"
