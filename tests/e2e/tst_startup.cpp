// SPDX-License-Identifier: MIT
#include "LumettaProcess.h"

#include <QTemporaryDir>
#include <QtTest>

// The real binary on a real X server: it starts, shows its strip, and ends
// with exit code 0 however it is ended.
class TestStartup : public QObject {
    Q_OBJECT

    std::unique_ptr<X11Session> FSession;

private slots:
    void initTestCase() {
        FSession = std::make_unique<X11Session>();
        if (!FSession->Error().isEmpty()) {
            QFAIL(qPrintable(FSession->Error()));
        }
    }
    void cleanupTestCase() { FSession.reset(); }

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
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
