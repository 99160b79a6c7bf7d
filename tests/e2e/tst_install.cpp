// SPDX-License-Identifier: MIT
// lumetta built as scripts/run builds it and installed right after with
// cmake --install into a prefix of its own, as the README tells a person to,
// each file checked with the tool that its readers use: desktop-file-validate,
// appstreamcli, man, file. Then the installed program is started from its menu
// entry, and its file chooser opens among the installed skins.

#include "LumettaProcess.h"
#include "support/ToolRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QList<int> IconSizes = {16, 22, 24, 32, 48, 64, 128};
const QString DialogCaption = QStringLiteral("lumetta ver 2.0");

// A key's value in a desktop entry file, or empty.
QString DesktopValue(const QString& entry, const QString& key) {
    QFile file(entry);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
        if (line.startsWith(key + '=')) {
            return line.mid(key.size() + 1);
        }
    }
    return {};
}

QString IconPath(int size) {
    return QStringLiteral("share/icons/hicolor/%1x%1/apps/lumetta.png").arg(size);
}

} // namespace

class TestInstall : public QObject {
    Q_OBJECT

    QTemporaryDir FBuild;
    QTemporaryDir FPrefix;

    QString Installed(const QString& path) const { return FPrefix.filePath(path); }

private slots:
    void initTestCase() {
        QVERIFY(FBuild.isValid() && FPrefix.isValid());
        // The release build of scripts/run, in a folder of the test's own, so
        // that nothing of the test build's can make up for what it leaves out.
        const TToolRun build =
            RunTool("bash", {LUMETTA_SOURCE_DIR "/scripts/build-release", FBuild.path()},
                    QProcessEnvironment::systemEnvironment(), 1500 * 1000);
        QVERIFY2(build.Exited(0), qPrintable(build.Out + build.Err));
        const TToolRun install =
            RunTool(CMAKE_COMMAND, {"--install", FBuild.path(), "--prefix", FPrefix.path()});
        QVERIFY2(install.Exited(0), qPrintable(install.Out + install.Err));
    }

    void everyFileIsThere_data() {
        QTest::addColumn<QString>("path");
        for (const char* path : {"bin/lumetta", "share/applications/lumetta.desktop",
                                 "share/metainfo/" LUMETTA_APPSTREAM_ID ".metainfo.xml",
                                 "share/man/man1/lumetta.1", "share/man/ja/man1/lumetta.1",
                                 "share/lumetta/skins/sample.bmp", "share/doc/lumetta/copyright"}) {
            QTest::newRow(path) << QString::fromLatin1(path);
        }
        for (int size : IconSizes) {
            QTest::newRow(qPrintable(IconPath(size))) << IconPath(size);
        }
    }
    void everyFileIsThere() {
        QFETCH(QString, path);
        const QFileInfo file(Installed(path));
        QVERIFY2(file.isFile() && file.size() > 0, qPrintable(path));
    }

    void theProgramRuns() {
        QVERIFY(QFileInfo(Installed("bin/lumetta")).isExecutable());
        const TToolRun version = RunTool(Installed("bin/lumetta"), {"--version"});
        QVERIFY(version.Exited(0));
        QVERIFY(version.Out.startsWith("lumetta " LUMETTA_VERSION "\n"));
    }

    void desktopEntryIsValid() {
        const QString entry = Installed("share/applications/lumetta.desktop");
        const TToolRun check = RunTool("desktop-file-validate", {entry});
        QVERIFY2(check.Exited(0) && check.Out.isEmpty() && check.Err.isEmpty(),
                 qPrintable(check.Out + check.Err));
        QCOMPARE(DesktopValue(entry, "Exec"), QStringLiteral("lumetta"));
        QCOMPARE(DesktopValue(entry, "Icon"), QStringLiteral("lumetta"));
        QCOMPARE(DesktopValue(entry, "Type"), QStringLiteral("Application"));
        QCOMPARE(DesktopValue(entry, "Categories"), QStringLiteral("System;Monitor;"));
        // The menu shows it in English and in Japanese.
        for (const char* key : {"Name", "GenericName", "Comment", "Keywords"}) {
            const QString english = DesktopValue(entry, key);
            const QString japanese = DesktopValue(entry, QString::fromLatin1(key) + "[ja]");
            QVERIFY2(!english.isEmpty() && !japanese.isEmpty(), key);
        }
        QCOMPARE(DesktopValue(entry, "GenericName[ja]"), QStringLiteral("リソースモニター"));
    }

    void metainfoIsValid() {
        const TToolRun check = RunTool(
            "appstreamcli", {"validate", "--no-net", "--pedantic",
                             Installed("share/metainfo/" LUMETTA_APPSTREAM_ID ".metainfo.xml")});
        QVERIFY2(check.Exited(0), qPrintable(check.Out + check.Err));
    }

    // The page in English and in Japanese, rendered without a warning (in
    // a UTF-8 locale that every system has).
    void manualPageRenders_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("parts");
        const QStringList common{"lumetta [--help] [--version]",
                                 "FMain->Left",
                                 "FMain->Top",
                                 "Interval",
                                 "fsStayOnTop",
                                 "UseSkin",
                                 "SkinFileName",
                                 "user.reg",
                                 "~/.config/autostart/",
                                 "LC_MESSAGES"};
        QTest::newRow("English") << "share/man/man1/lumetta.1"
                                 << common +
                                        QStringList{"NAME",        "SYNOPSIS",     "OPTIONS",
                                                    "SETTINGS",    "FILES",        "SKINS",
                                                    "EXIT STATUS", "[Qt options]", "CPU usage"};
        QTest::newRow("Japanese") << "share/man/ja/man1/lumetta.1"
                                  << common + QStringList{"名前",           "書式",
                                                          "オプション",     "設定",
                                                          "ファイル",       "皮",
                                                          "終了ステータス", "[Qt のオプション]",
                                                          "ＣＰＵ使用率"};
    }
    void manualPageRenders() {
        QFETCH(QString, path);
        QFETCH(QStringList, parts);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LANG", "C.UTF-8");
        env.insert("MANWIDTH", "80");
        env.insert("MAN_KEEP_FORMATTING", "0");
        const TToolRun man =
            RunTool("man", {"--warnings", "-P", "cat", "-l", Installed(path)}, env);
        QVERIFY2(man.Exited(0) && man.Err.isEmpty(), qPrintable(man.Err));
        QString page = man.Out;
        // Bold and underlined letters, as nroff overstrikes them.
        page.remove(QRegularExpression(".\b"));
        for (const QString& part : parts) {
            QVERIFY2(page.contains(part), qPrintable(part));
        }
        // The folders it names are where they were installed.
        QVERIFY2(page.contains(Installed("share/lumetta/skins/")), qPrintable(page));
    }

    // Each icon is a PNG of its size, drawn from the pixel map by whole
    // multiples: only opaque pixels of the map's colours, or transparent ones
    // around them. The 32-pixel map gives the three sizes it divides.
    void iconsArePngsOfTheirSize_data() {
        QTest::addColumn<int>("size");
        for (int size : IconSizes) {
            QTest::newRow(qPrintable(QString::number(size))) << size;
        }
    }
    void iconsArePngsOfTheirSize() {
        QFETCH(int, size);
        const QString path = Installed(IconPath(size));
        const TToolRun file = RunTool("file", {"-b", path});
        QVERIFY2(file.Out.startsWith(QStringLiteral("PNG image data, %1 x %1,").arg(size)),
                 qPrintable(file.Out));

        const QImage icon = QImage(path, "PNG").convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(icon.size(), QSize(size, size));
        const QImage map = QImage(":/artwork/icon.bmp").convertToFormat(QImage::Format_ARGB32);
        if (size % 32 == 0) {
            QCOMPARE(icon, map.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        }
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const QRgb pixel = icon.pixel(x, y);
                QVERIFY2(qAlpha(pixel) == 0 || qAlpha(pixel) == 255,
                         qPrintable(QStringLiteral("blended pixel at %1, %2").arg(x).arg(y)));
            }
        }
    }

    // The menu entry's command, found on the PATH of an installed prefix,
    // brings up the strip.
    void startsFromTheMenuEntry() {
        const QStringList command =
            DesktopValue(Installed("share/applications/lumetta.desktop"), "Exec")
                .split(' ', Qt::SkipEmptyParts);
        QVERIFY(!command.isEmpty());
        const QString program = QStandardPaths::findExecutable(command.first(), {Installed("bin")});
        QCOMPARE(program, Installed("bin/lumetta"));

        X11Session session;
        if (!session.Error().isEmpty()) {
            QFAIL(qPrintable(session.Error()));
        }
        QTemporaryDir home;
        LumettaProcess lumetta(session, home.path());
        lumetta.SetBinary(program, command.mid(1));
        QVERIFY2(lumetta.Start(), qPrintable(lumetta.Seen()));
        DESKTOP_TRY_COMPARE(lumetta.Rect().size(), QSize(210, 18));
    }

    // The file chooser of the installed program opens among the installed
    // skins: the sample's bare name chooses it, and the strip takes its navy.
    void chooserOpensAmongTheShippedSkins() {
        X11Session session;
        if (!session.Error().isEmpty()) {
            QFAIL(qPrintable(session.Error()));
        }
        QTemporaryDir home;
        LumettaProcess lumetta(session, home.path());
        lumetta.SetBinary(Installed("bin/lumetta"));
        QVERIFY2(lumetta.Start(), qPrintable(lumetta.Seen()));
        DESKTOP_TRY_COMPARE(lumetta.Rect().size(), QSize(210, 18));

        QVERIFY(lumetta.ChooseMenuItem(TStripMenu::Options));
        const QString dialog = lumetta.WaitForWindow(DialogCaption);
        QVERIFY2(!dialog.isEmpty(), qPrintable(lumetta.Seen()));
        DESKTOP_TRY_COMPARE(session.ActiveWindow(), dialog);
        const QPoint browse = session.WindowRect(dialog).topLeft() + QPoint(176 + 36, 112 + 12);
        session.Tool("xdotool",
                     {"mousemove", QString::number(browse.x()), QString::number(browse.y())});
        session.Tool("xdotool", {"click", "1"});
        const QString chooser = lumetta.WaitForWindow(ChooserCaption);
        QVERIFY2(!chooser.isEmpty(),
                 qPrintable("the file chooser did not come up: " + lumetta.Seen()));
        DESKTOP_TRY_COMPARE(session.ActiveWindow(), chooser);
        session.Tool("xdotool", {"type", "--delay", "30", "sample.bmp"});
        session.Tool("xdotool", {"key", "Return"});
        DESKTOP_TRY_VERIFY(!session.WindowShown(chooser));

        // The strip's right end is plain background: the sample's navy.
        DESKTOP_TRY_COMPARE(session.Screenshot().pixel(lumetta.Rect().topLeft() + QPoint(205, 9)),
                            qRgb(0, 0, 128));
        // Closing through the menu stores the chosen file.
        QVERIFY(lumetta.ChooseMenuItem(TStripMenu::Close));
        QVERIFY2(lumetta.WaitForExit(), qPrintable(lumetta.Seen()));
        QFile hive(lumetta.HivePath());
        QVERIFY(hive.open(QIODevice::ReadOnly));
        const QString skin =
            QFileInfo(Installed("share/lumetta/skins/sample.bmp")).canonicalFilePath();
        QVERIFY2(hive.readAll().contains("\"SkinFileName\"=\"" + skin.toUtf8() + "\"\n"),
                 qPrintable(skin));
    }
};

QTEST_MAIN(TestInstall)
#include "tst_install.moc"
