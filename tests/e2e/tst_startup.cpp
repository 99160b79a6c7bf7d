// SPDX-License-Identifier: MIT
#include "EndToEndTest.h"
#include "SessionManager.h"

#include <QTemporaryDir>
#include <QtTest>

// The real binary on a real X server: it starts, shows its strip, and ends
// with exit code 0 however it is ended.
class TestStartup : public EndToEndTest {
    Q_OBJECT

private slots:
    void initTestCase() { UseSession(); }
    void cleanupTestCase() { StopSessions(); }

    void showsTheStripAndHaltsOnSigterm() {
        QTemporaryDir home;
        LumettaProcess lumetta(*FSession, home.path());
        QVERIFY2(lumetta.Start(), qPrintable(lumetta.Output()));
        QTRY_COMPARE(lumetta.Rect().size(), QSize(210, 18));

        lumetta.Terminate();
        QVERIFY(lumetta.WaitForExit());
        QCOMPARE(lumetta.Process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(lumetta.Process().exitCode(), 0);
        // A halt runs no close handler, so nothing is saved.
        QVERIFY(!QFile::exists(home.filePath(".config/lumetta/user.reg")));
    }

    // A log-off under an X session manager: the program agrees to the
    // shutdown, and at the manager's "die" it halts as on SIGTERM, without
    // its close handler: nothing is saved.
    void haltsWhenTheSessionEnds() {
        SessionManager manager;
        QVERIFY2(manager.Error().isEmpty(), qPrintable(manager.Error()));
        QTemporaryDir home;
        LumettaProcess lumetta(*FSession, home.path());
        lumetta.SetEnvironment("SESSION_MANAGER", manager.Address());
        QVERIFY2(lumetta.Start(), qPrintable(lumetta.Output()));
        QTRY_COMPARE(manager.RegisteredClients(), 1);

        manager.SaveYourselfForShutdown();
        QTRY_COMPARE(manager.SavedClients(), 1);
        QCOMPARE(manager.FailedSaves(), 0);
        // Consent given, the program still runs until the session ends.
        QVERIFY(FSession->WindowShown(lumetta.WindowId()));
        QVERIFY(!QFile::exists(home.filePath(".config/lumetta/user.reg")));

        manager.Die();
        QVERIFY(lumetta.WaitForExit());
        QCOMPARE(lumetta.Process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(lumetta.Process().exitCode(), 0);
        QVERIFY(!QFile::exists(home.filePath(".config/lumetta/user.reg")));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
