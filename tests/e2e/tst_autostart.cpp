// SPDX-License-Identifier: MIT
// The strip started as a desktop session starts the entries of its autostart
// folder: the menu entry's Exec line, its program found on the PATH, as the
// session begins. The program comes before
// the X server takes clients and before the window manager is up, and the
// strip still comes up at its stored place with its window state.

#include "X11Session.h"
#include "support/Files.h"
#include "support/SettingsFile.h"
#include "support/WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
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

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_CONFIG_HOME"}) {
            env.remove(name);
        }
        env.insert("HOME", home.path());
        env.insert("LANG", "C.UTF-8");
        env.insert("PATH", home.filePath("bin") + ":" + env.value("PATH"));
        // The session splits the line into words and runs the first one as
        // found on its PATH.
        QStringList command = QProcess::splitCommand(exec);
        QVERIFY(!command.isEmpty());
        const QString program =
            QStandardPaths::findExecutable(command.takeFirst(), env.value("PATH").split(':'));
        QVERIFY2(!program.isEmpty(), qPrintable(exec));

        // The session's server and window manager come after the program.
        // Other test programs take display numbers at the same time: a
        // number taken meanwhile is given up for another.
        QProcess autostart;
        const auto stop = qScopeGuard([&autostart] {
            autostart.kill();
            autostart.waitForFinished();
        });
        std::unique_ptr<X11Session> started;
        for (int attempt = 0; attempt < 8 && !started; ++attempt) {
            const int display = X11Session::FreeDisplayNumber();
            env.insert("DISPLAY", QStringLiteral(":%1").arg(display));
            autostart.setProcessEnvironment(env);
            autostart.setProcessChannelMode(QProcess::MergedChannels);
            autostart.start(program, command);
            QVERIFY(autostart.waitForStarted());
            started = std::make_unique<X11Session>(desktop, X11Session::TScreen::Fixed, display);
            if (!started->Error().isEmpty()) {
                qWarning() << started->Error();
                started.reset();
                autostart.kill();
                autostart.waitForFinished();
            }
        }
        QVERIFY(started);
        const X11Session& session = *started;
        const QString strip = session.FindWindow("lumetta", 20000);
        QVERIFY2(!strip.isEmpty(), autostart.readAll().constData());
        DESKTOP_TRY_COMPARE(session.WindowRect(strip), QRect(100, 50, 210, 18));
        DESKTOP_TRY_VERIFY(session.NetWmState(strip).contains("_NET_WM_STATE_ABOVE"));
        DESKTOP_TRY_VERIFY(session.NetWmState(strip).contains("_NET_WM_STATE_SKIP_TASKBAR"));
        QCOMPARE(session.FrameRect(strip), session.WindowRect(strip));

        QVERIFY(session.RequestClose({strip}));
        QVERIFY(autostart.waitForFinished(20000));
        QCOMPARE(autostart.exitCode(), 0);
    }
};

QTEST_MAIN(TestAutostart)
#include "tst_autostart.moc"
