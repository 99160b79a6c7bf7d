// SPDX-License-Identifier: MIT
// The real binary's command line: its own two options answered without any
// display, wrong arguments refused with a short usage, a display that cannot
// be reached named in one line, and Qt's own options still taken by Qt.

#include "LumettaProcess.h"
#include "support/ToolRun.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The environment of a person's shell without any display.
QProcessEnvironment WithoutDisplay() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        env.remove(name);
    }
    env.insert("LANG", "C.UTF-8");
    // A runtime folder of its own, or Qt warns on the standard error where
    // the tests read the program's own lines.
    static const QTemporaryDir runtime;
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    return env;
}

TToolRun Run(const QStringList& arguments, const QProcessEnvironment& env = WithoutDisplay()) {
    return RunTool(LUMETTA_BINARY, arguments, env, 60000);
}

// A display that no X server serves: no lock file and no socket.
QString FreeDisplay() {
    for (int number = 700;; ++number) {
        if (!QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)) &&
            !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))) {
            return QStringLiteral(":%1").arg(number);
        }
    }
}

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void ownOptionsNeedNoDisplay_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("firstLine");
        const QString usage = QStringLiteral("Usage: lumetta [--help] [--version] [Qt options]");
        const QString version = QStringLiteral("lumetta " LUMETTA_VERSION);
        QTest::newRow("--help") << QStringList{"--help"} << usage;
        QTest::newRow("-h") << QStringList{"-h"} << usage;
        QTest::newRow("--version") << QStringList{"--version"} << version;
        QTest::newRow("after a Qt option")
            << QStringList{"-style", "Fusion", "--version"} << version;
        QTest::newRow("the first decides") << QStringList{"--version", "--help"} << version;
    }
    void ownOptionsNeedNoDisplay() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, firstLine);
        const TToolRun outcome = Run(arguments);
        QVERIFY2(outcome.Exited(0), qPrintable(outcome.Err));
        QCOMPARE(outcome.Out.section('\n', 0, 0), firstLine);
        QCOMPARE(outcome.Err, QString());
    }

    void helpNamesTheOptions() {
        const QString help = Run({"--help"}).Out;
        for (const char* part : {"--help", "--version", "-display", "user.reg", "lumetta(1)"}) {
            QVERIFY2(help.contains(QLatin1String(part)), part);
        }
    }

    // The command line's texts are written in English and read the same in
    // a Japanese locale as in any other, as long as no translation of them
    // ships.
    void sameTextsInEveryLocale_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("--help") << QStringList{"--help"};
        QTest::newRow("unknown option") << QStringList{"--bogus"};
        QTest::newRow("no display") << QStringList{"-display", FreeDisplay()};
    }
    void sameTextsInEveryLocale() {
        QFETCH(QStringList, arguments);
        const TToolRun english = Run(arguments);
        QVERIFY(!english.Out.isEmpty() || !english.Err.isEmpty());
        for (const char* lang : {"ja_JP.UTF-8", "en_US.UTF-8", "C"}) {
            QProcessEnvironment env = WithoutDisplay();
            env.insert("LANG", lang);
            const TToolRun outcome = Run(arguments, env);
            QCOMPARE(outcome.ExitCode, english.ExitCode);
            QCOMPARE(outcome.Out, english.Out);
            QCOMPARE(outcome.Err, english.Err);
        }
    }

    // Usage errors come before the display is looked for, so these run
    // without one and still end with 2.
    void wrongArgumentsGiveTheUsage_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("problem");
        QTest::newRow("long option")
            << QStringList{"--frobnicate"} << "lumetta: unknown option '--frobnicate'";
        QTest::newRow("short option") << QStringList{"-x"} << "lumetta: unknown option '-x'";
        QTest::newRow("before --help")
            << QStringList{"--bogus", "--help"} << "lumetta: unknown option '--bogus'";
        QTest::newRow("a file name")
            << QStringList{"skin.bmp"} << "lumetta: unexpected argument 'skin.bmp'";
        QTest::newRow("a lone dash") << QStringList{"-"} << "lumetta: unexpected argument '-'";
        QTest::newRow("Qt option without its value")
            << QStringList{"-display"} << "lumetta: option '-display' needs a value";
        // Qt takes -geometry only where X11 is its platform; anything Qt
        // leaves is refused once the application is made.
        QTest::newRow("left by Qt") << QStringList{"-platform", "offscreen", "-geometry", "9x9"}
                                    << "lumetta: unknown option '-geometry'";
    }
    void wrongArgumentsGiveTheUsage() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, problem);
        const TToolRun outcome = Run(arguments);
        QVERIFY2(outcome.Exited(2), qPrintable(outcome.Err));
        QCOMPARE(outcome.Out, QString());
        const QStringList lines = outcome.Err.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.value(0), problem);
        QVERIFY2(lines.value(1).startsWith("Usage: lumetta"), qPrintable(outcome.Err));
        QCOMPARE(lines.size(), 3);
    }

    // One line naming the display, exit code 1, and no abort: Qt's own
    // failure would end the process with a signal and a core. A display that
    // is named is waited for first, as a server that is starting comes soon.
    void missingDisplayIsOneLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("displayVariable");
        QTest::addColumn<QString>("message");
        const QString free = FreeDisplay();
        QTest::newRow("DISPLAY not set")
            << QStringList{} << QString() << "lumetta: no display: DISPLAY is not set\n";
        QTest::newRow("DISPLAY without a server")
            << QStringList{} << free
            << "lumetta: cannot open display " + free + " (waited 10 seconds)\n";
        QTest::newRow("-display without a server")
            << QStringList{"-display", free} << QString()
            << "lumetta: cannot open display " + free + " (waited 10 seconds)\n";
        QTest::newRow("--display wins over DISPLAY")
            << QStringList{"--display", free} << QStringLiteral(":0")
            << "lumetta: cannot open display " + free + " (waited 10 seconds)\n";
        QTest::newRow("xcb named")
            << QStringList{"-platform", "xcb"} << free
            << "lumetta: cannot open display " + free + " (waited 10 seconds)\n";
    }
    void missingDisplayIsOneLine() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, displayVariable);
        QFETCH(QString, message);
        QProcessEnvironment env = WithoutDisplay();
        if (!displayVariable.isEmpty()) {
            env.insert("DISPLAY", displayVariable);
        }
        const TToolRun outcome = Run(arguments, env);
        QVERIFY2(outcome.Exited(1), qPrintable(outcome.Err));
        QCOMPARE(outcome.Err, message);
        QCOMPARE(outcome.Out, QString());
    }

    // -display and -style reach Qt: the strip comes up on the display the
    // option names, although DISPLAY names one without a server.
    void qtOptionsReachQt() {
        X11Session session;
        if (!session.Error().isEmpty()) {
            QFAIL(qPrintable(session.Error()));
        }
        QTemporaryDir home;
        LumettaProcess lumetta(session, home.path());
        lumetta.SetEnvironment("DISPLAY", FreeDisplay());
        lumetta.SetBinary(LUMETTA_BINARY, {"-display", session.Display(), "-style", "Fusion"});
        QVERIFY2(lumetta.Start(), qPrintable(lumetta.Seen()));
        DESKTOP_TRY_COMPARE(lumetta.Rect().size(), QSize(210, 18));
        lumetta.Terminate();
        QVERIFY2(lumetta.WaitForExit(), qPrintable(lumetta.Seen()));
        QCOMPARE(lumetta.Process().exitCode(), 0);
    }
};

QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
