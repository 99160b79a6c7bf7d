// SPDX-License-Identifier: MIT
// The reading of the command line: the program's two options, Qt's options
// in all their spellings passed over with their values, and the first wrong
// argument named.

#include "CommandLine.h"

#include <QtTest>

using TAction = TCommandLine::TAction;

// Each row of reads_data() holds the arguments after the program's name and the four results
// expected of them. reads() turns the row into an argv, parses it once and compares action,
// problem, platform and display in that order. Rows that give no platform or display expect them
// empty, so a value that belongs to another option must not end up there.
class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void reads_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("display");
        const int run = int(TAction::Run);
        const int usage = int(TAction::Usage);
        QTest::newRow("nothing") << QStringList{} << run << ""
                                 << ""
                                 << "";
        QTest::newRow("--help") << QStringList{"--help"} << int(TAction::Help) << ""
                                << ""
                                << "";
        QTest::newRow("--version") << QStringList{"--version"} << int(TAction::Version) << ""
                                   << ""
                                   << "";
        // The values go by the option's name, not by its place: the display is given first but
        // stands last in the row.
        QTest::newRow("-display and -platform")
            << QStringList{"-display", ":3", "-platform", "xcb"} << run << ""
            << "xcb"
            << ":3";
        QTest::newRow("two dashes")
            << QStringList{"--display", ":4", "--platform", "offscreen"} << run << ""
            << "offscreen"
            << ":4";
        // The value is part of the argument after '=', so none of these may take the next argument
        // as its value.
        QTest::newRow("values after '='")
            << QStringList{"-style=Fusion", "--stylesheet=a.qss", "-qmljsdebugger=port:1"} << run
            << ""
            << ""
            << "";
        // Were -widgetcount taken to need a value, this row would end in Usage, since nothing
        // follows it.
        QTest::newRow("options without a value")
            << QStringList{"-reverse", "--nograb", "-widgetcount"} << run << ""
            << ""
            << "";
        // Qt takes whatever follows as the value, as it would.
        QTest::newRow("a value like an option") << QStringList{"-title", "--help"} << run << ""
                                                << ""
                                                << "";
        QTest::newRow("value missing") << QStringList{"-style", "Fusion", "-platform"} << usage
                                       << "option '-platform' needs a value"
                                       << ""
                                       << "";
        // The unknown option decides the outcome although --help follows it, and the problem
        // quotes it with the dashes as given.
        QTest::newRow("unknown option") << QStringList{"-reverse", "--verbose", "--help"} << usage
                                        << "unknown option '--verbose'"
                                        << ""
                                        << "";
        QTest::newRow("Qt's name without its dash")
            << QStringList{"display"} << usage << "unexpected argument 'display'"
            << ""
            << "";
    }
    void reads() {
        QFETCH(QStringList, arguments);
        QFETCH(int, action);
        QFETCH(QString, problem);
        QFETCH(QString, platform);
        QFETCH(QString, display);
        // The first element takes the place of argv[0], so the row "nothing" parses with a count
        // of 1.
        std::vector<QByteArray> storage{"lumetta"};
        for (const QString& argument : arguments) {
            storage.push_back(argument.toUtf8());
        }
        // The pointers borrow the bytes held by storage, which has to stay alive and unchanged
        // until the parse is done.
        std::vector<const char*> argv;
        for (const QByteArray& argument : storage) {
            argv.push_back(argument.constData());
        }
        const TCommandLine commandLine =
            ParseCommandLine(static_cast<int>(argv.size()), argv.data());
        QCOMPARE(int(commandLine.Action), action);
        QCOMPARE(QString::fromStdString(commandLine.Problem), problem);
        QCOMPARE(QString::fromStdString(commandLine.Platform), platform);
        QCOMPARE(QString::fromStdString(commandLine.Display), display);
    }
};

QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
