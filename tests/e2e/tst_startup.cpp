// SPDX-License-Identifier: MIT
#include "EndToEndTest.h"
#include "SessionManager.h"

#include <QTemporaryDir>
#include <QtTest>
#include <memory>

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
        QVERIFY2(lumetta.Start(), qPrintable(lumetta.Seen()));
        DESKTOP_TRY_COMPARE(lumetta.Rect().size(), QSize(210, 18));

        lumetta.Terminate();
        QVERIFY2(lumetta.WaitForExit(), qPrintable(lumetta.Seen()));
        QCOMPARE(lumetta.Process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(lumetta.Process().exitCode(), 0);
        // A halt runs no close handler, so nothing is saved.
        QVERIFY(!QFile::exists(home.filePath(".config/lumetta/user.reg")));
    }

    // A start that ends before any window comes up: the wait for the window
    // ends with the program, however busy the machine, and tells how it
    // ended and what the program said.
    void aStartThatEndsBeforeItsWindowSaysHow() {
        QTemporaryDir home;
        LumettaProcess lumetta(*FSession, home.path());
        lumetta.SetBinary(lumetta.Binary(), {"--no-such-option"});
        QVERIFY(!lumetta.Start());
        const QString seen = lumetta.Seen();
        QVERIFY2(seen.startsWith("lumetta ended with exit code 2\n"), qPrintable(seen));
        QVERIFY2(seen.contains("lumetta: unknown option '--no-such-option'"), qPrintable(seen));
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
        QVERIFY2(lumetta.Start(), qPrintable(lumetta.Seen()));
        DESKTOP_TRY_COMPARE(manager.RegisteredClients(), 1);

        manager.SaveYourselfForShutdown();
        DESKTOP_TRY_COMPARE(manager.SavedClients(), 1);
        QCOMPARE(manager.FailedSaves(), 0);
        // Consent given, the program still runs until the session ends.
        QVERIFY(FSession->WindowShown(lumetta.WindowId()));
        QVERIFY(!QFile::exists(home.filePath(".config/lumetta/user.reg")));

        manager.Die();
        QVERIFY2(lumetta.WaitForExit(), qPrintable(lumetta.Seen()));
        QCOMPARE(lumetta.Process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(lumetta.Process().exitCode(), 0);
        QVERIFY(!QFile::exists(home.filePath(".config/lumetta/user.reg")));
    }

    // Another client that destroys the strip's window (xdotool windowclose
    // destroys it rather than asking it to close) ends the program as a lost
    // display does: the same exit code, one line on the standard error,
    // nothing saved. Whatever the program does to its window itself, as the
    // on-top toggle does, is no such end.
    void endsAsALostDisplayWhenAnotherClientDestroysTheWindow_data() {
        QTest::addColumn<bool>("madeAnew");
        QTest::newRow("the first window") << false;
        QTest::newRow("after the on-top toggle") << true;
    }
    void endsAsALostDisplayWhenAnotherClientDestroysTheWindow() {
        QFETCH(bool, madeAnew);
        // The lost display, on a server of its own that goes away.
        int lostDisplayCode = 0;
        {
            QTemporaryDir home;
            auto server = std::make_unique<X11Session>();
            QVERIFY2(server->Error().isEmpty(), qPrintable(server->Error()));
            LumettaProcess lumetta(*server, home.path());
            QVERIFY2(lumetta.Start(), qPrintable(lumetta.Seen()));
            server.reset();
            QVERIFY2(lumetta.WaitForExit(), "still running with its display gone");
            QCOMPARE(lumetta.Process().exitStatus(), QProcess::NormalExit);
            lostDisplayCode = lumetta.Process().exitCode();
            qInfo("a lost display: exit code %d, %s", lostDisplayCode,
                  qPrintable(lumetta.Output()));
            QVERIFY(!QFile::exists(home.filePath(".config/lumetta/user.reg")));
        }
        QVERIFY(lostDisplayCode != 0);

        QTemporaryDir home;
        LumettaProcess lumetta(*FSession, home.path());
        QVERIFY2(lumetta.Start(), qPrintable(lumetta.Seen()));
        if (madeAnew) {
            QVERIFY(lumetta.ChooseMenuItem(TStripMenu::OnTop));
            DESKTOP_TRY_VERIFY2(
                lumetta.FindStripAgain() &&
                    !FSession->NetWmState(lumetta.WindowId()).contains("_NET_WM_STATE_ABOVE"),
                qPrintable(QStringLiteral("running: %1, %2")
                               .arg(lumetta.Process().state() == QProcess::Running)
                               .arg(lumetta.Output())));
            QCOMPARE(lumetta.Process().state(), QProcess::Running);
        }
        FSession->Tool("xdotool", {"windowclose", lumetta.WindowId()});
        QVERIFY2(lumetta.WaitForExit(), "still running with its window destroyed");
        QCOMPARE(lumetta.Process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(lumetta.Process().exitCode(), lostDisplayCode);
        // Qt's own note on the environment aside.
        const QStringList lines =
            lumetta.Output()
                .split('\n', Qt::SkipEmptyParts)
                .filter(QRegularExpression(QStringLiteral("^(?!QStandardPaths: )")));
        QVERIFY2(lines.size() == 1 && lines[0].contains("destroyed by another program"),
                 qPrintable(lumetta.Output()));
        QVERIFY(!QFile::exists(home.filePath(".config/lumetta/user.reg")));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
