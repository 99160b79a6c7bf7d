// SPDX-License-Identifier: MIT
// The strip started as a desktop session starts the entries of its autostart
// folder: the menu entry's Exec line, run through the shell with the
// program found on the PATH, as the session begins. The program comes before
// the X server takes clients and before the window manager is up, and the
// strip still comes up at its stored place with its window state.

#include "X11Session.h"
#include "support/Files.h"
#include "support/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

using namespace SettingsFile;

class TestAutostart : public QObject {
    Q_OBJECT

private slots:
    void stripComesUpAtItsStoredPlace_data() {
        QTest::addColumn<QString>("desktop");
        QTest::newRow("openbox") << QStringLiteral("openbox");
        QTest::newRow("GNOME on X11") << QStringLiteral("mutter");
    }
    void stripComesUpAtItsStoredPlace() {
        QFETCH(QString, desktop);
        const QByteArray entry = ReadFileBytes(LUMETTA_DESKTOP_ENTRY);
        const QString exec =
            QRegularExpression(R"(^Exec=(.+)$)", QRegularExpression::MultilineOption)
                .match(QString::fromUtf8(entry))
                .captured(1);
        QVERIFY2(!exec.isEmpty(), entry.constData());

        QTemporaryDir home;
        QVERIFY(QDir(home.path()).mkpath("bin"));
        QVERIFY(QFile::link(LUMETTA_BINARY, home.filePath("bin/lumetta")));
        QVERIFY(WriteFileBytes(
            home.filePath(".config/lumetta/user.reg"),
            TValues().Set("FMain->Left", Dword(100)).Set("FMain->Top", Dword(50)).Text()));

        const int display = X11Session::FreeDisplayNumber();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_CONFIG_HOME"}) {
            env.remove(name);
        }
        env.insert("DISPLAY", QStringLiteral(":%1").arg(display));
        env.insert("HOME", home.path());
        env.insert("LANG", "C.UTF-8");
        env.insert("PATH", home.filePath("bin") + ":" + env.value("PATH"));
        QProcess autostart;
        autostart.setProcessEnvironment(env);
        autostart.setProcessChannelMode(QProcess::MergedChannels);
        autostart.start("sh", {"-c", exec});
        QVERIFY(autostart.waitForStarted());
        const auto stop = qScopeGuard([&autostart] {
            autostart.kill();
            autostart.waitForFinished();
        });

        // The session's server and window manager come after the program.
        X11Session session(desktop, X11Session::TScreen::Fixed, display);
        QVERIFY2(session.Error().isEmpty(), qPrintable(session.Error()));
        const QString strip = session.FindWindow("lumetta", 20000);
        QVERIFY2(!strip.isEmpty(), autostart.readAll().constData());
        QTRY_COMPARE(session.WindowRect(strip), QRect(100, 50, 210, 18));
        QTRY_VERIFY(session.NetWmState(strip).contains("_NET_WM_STATE_ABOVE"));
        QTRY_VERIFY(session.NetWmState(strip).contains("_NET_WM_STATE_SKIP_TASKBAR"));
        QCOMPARE(session.FrameRect(strip), session.WindowRect(strip));

        QVERIFY(session.RequestClose({strip}));
        QVERIFY(autostart.waitForFinished(20000));
        QCOMPARE(autostart.exitCode(), 0);
    }
};

QTEST_MAIN(TestAutostart)
#include "tst_autostart.moc"
