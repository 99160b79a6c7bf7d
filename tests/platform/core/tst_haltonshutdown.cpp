// SPDX-License-Identifier: MIT
#include "core/HaltOnShutdown.h"
#include "support/ChildProcess.h"

#include <QtTest>
#include <csignal>

// The signals that end the program at once, and those it was started with
// ignored, which stay ignored, each tried in a forked copy of the test.
class TestHaltOnShutdown : public QObject {
    Q_OBJECT

private slots:
    void inheritedIgnoreStays_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("ignoredAtStart");
        QTest::addColumn<int>("exitCode");
        // The child leaves with 7 when the signal did not end it.
        QTest::newRow("SIGTERM halts") << SIGTERM << false << 0;
        QTest::newRow("SIGHUP halts") << SIGHUP << false << 0;
        QTest::newRow("SIGINT halts") << SIGINT << false << 0;
        QTest::newRow("SIGHUP ignored by nohup stays ignored") << SIGHUP << true << 7;
        QTest::newRow("SIGINT ignored for a background launch stays ignored")
            << SIGINT << true << 7;
    }
    void inheritedIgnoreStays() {
        QFETCH(int, signal);
        QFETCH(bool, ignoredAtStart);
        QFETCH(int, exitCode);
        const int code = RunInChild([signal, ignoredAtStart] {
            if (ignoredAtStart) {
                std::signal(signal, SIG_IGN);
            }
            InstallHaltOnShutdown();
            std::raise(signal);
            return 7;
        });
        QCOMPARE(code, exitCode);
    }
};

QTEST_APPLESS_MAIN(TestHaltOnShutdown)
#include "tst_haltonshutdown.moc"
