// SPDX-License-Identifier: MIT
// The Debian package as CPack builds it from this build: its control fields,
// the files it holds, and lintian's verdict.

#include "support/ToolRun.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// Builds the package once and then questions the finished file with dpkg-deb, dpkg and lintian. Qt
// Test runs initTestCase before the other tests and skips them if it fails, so they can rely on
// the path it leaves in FPackage. The package lies in the temporary directory FOutput and goes
// away with the test object.
class TestPackage : public QObject {
    Q_OBJECT

    QTemporaryDir FOutput;
    QString FPackage;

    QString Field(const QString& name) const {
        // Asked for a single field, dpkg-deb prints the value without its name; trimming drops the
        // line end, so callers can compare exactly.
        return RunTool("dpkg-deb", {"--field", FPackage, name}).Out.trimmed();
    }

private slots:
    void initTestCase() {
        QVERIFY(FOutput.isValid());
        // The package goes into the fresh temporary directory, so a package left from an earlier
        // run cannot be counted or tested below.
        const TToolRun cpack =
            RunTool(CPACK_COMMAND, {"-G", "DEB", "--config", LUMETTA_BUILD_DIR "/CPackConfig.cmake",
                                    "-B", FOutput.path()});
        QVERIFY2(cpack.Exited(0), qPrintable(cpack.Out + cpack.Err));
        const QStringList packages = QDir(FOutput.path()).entryList({"*.deb"}, QDir::Files);
        // A failed comparison returns from here, so first() is never called on an empty list.
        QCOMPARE(packages.size(), 1);
        FPackage = FOutput.filePath(packages.first());
    }

    void controlFields() {
        QCOMPARE(Field("Package"), QStringLiteral("lumetta"));
        QCOMPARE(Field("Version"), QStringLiteral(LUMETTA_VERSION));
        // Compared with what dpkg reports for this machine, so no architecture is fixed in the
        // test.
        QCOMPARE(Field("Architecture"), RunTool("dpkg", {"--print-architecture"}).Out.trimmed());
        QCOMPARE(Field("Section"), QStringLiteral("utils"));
        const QStringList depends = Field("Depends").split(QStringLiteral(", "));
        // Only a Japanese locale needs the Japanese font.
        QCOMPARE(Field("Recommends").split(QStringLiteral(", ")),
                 QStringList({"fonts-ipafont-gothic | fonts-noto-cjk", "qt6-translations-l10n"}));
        QVERIFY2(!Field("Depends").contains("fonts-"), qPrintable(depends.join('\n')));
        // From the binary's shared libraries; Qt's X11 platform plugin comes
        // with the GUI library.
        for (const char* library :
             {"libc6", "libqt6core6", "libqt6gui6", "libqt6widgets6", "libxcb1", "libstdc++6"}) {
            QVERIFY2(std::any_of(depends.begin(), depends.end(),
                                 [library](const QString& dependency) {
                                     // An entry may carry a version, as in "libc6 (>= 2.34)". The
                                     // space after the name keeps "libc6" from matching
                                     // "libc6-dev"; the second test takes an entry without a
                                     // version.
                                     return dependency.startsWith(QLatin1String(library) + ' ') ||
                                            dependency == QLatin1String(library);
                                 }),
                     library);
        }
    }

    void contents_data() {
        QTest::addColumn<QString>("path");
        for (const char* path :
             {"./usr/bin/lumetta", "./usr/share/applications/lumetta.desktop",
              "./usr/share/metainfo/" LUMETTA_APPSTREAM_ID ".metainfo.xml",
              "./usr/share/man/man1/lumetta.1.gz", "./usr/share/man/ja/man1/lumetta.1.gz",
              "./usr/share/lumetta/skins/sample.bmp", "./usr/share/doc/lumetta/copyright",
              "./usr/share/doc/lumetta/changelog.gz",
              "./usr/share/icons/hicolor/16x16/apps/lumetta.png",
              "./usr/share/icons/hicolor/22x22/apps/lumetta.png",
              "./usr/share/icons/hicolor/24x24/apps/lumetta.png",
              "./usr/share/icons/hicolor/32x32/apps/lumetta.png",
              "./usr/share/icons/hicolor/48x48/apps/lumetta.png",
              "./usr/share/icons/hicolor/64x64/apps/lumetta.png",
              "./usr/share/icons/hicolor/128x128/apps/lumetta.png"}) {
            // The path is also the row's name, so a failure tells which file is absent.
            QTest::newRow(path) << QString::fromLatin1(path);
        }
    }
    void contents() {
        QFETCH(QString, path);
        const TToolRun listing = RunTool("dpkg-deb", {"--contents", FPackage});
        QVERIFY(listing.Exited(0));
        QStringList files;
        for (const QString& line : listing.Out.split('\n', Qt::SkipEmptyParts)) {
            // The path is the last field of a line: "-rw-r--r-- root/root ... ./usr/bin/lumetta"
            // gives "./usr/bin/lumetta". This holds only for paths without spaces, and a symbolic
            // link would give its target.
            files << line.section(' ', -1);
        }
        QVERIFY2(files.contains(path), qPrintable(listing.Out));
    }

    // No error, and none of the pedantic tags a hardened, stripped binary
    // avoids: every relocation bound at load, no compiler notes left in.
    void lintianFindsNoErrors() {
        // Only errors change the exit status, so the other tags must be looked for in the output,
        // where --pedantic and -I make lintian print them.
        const TToolRun lintian =
            RunTool("lintian", {"--fail-on", "error", "--pedantic", "-I", FPackage});
        QVERIFY2(lintian.Exited(0), qPrintable(lintian.Out + lintian.Err));
        for (const char* tag : {"^E: ", "hardening-no-bindnow", "binary-has-unneeded-section"}) {
            // The multiline option lets "^E: " match at the start of each line, not just of the
            // whole output.
            QVERIFY2(
                !lintian.Out.contains(QRegularExpression(tag, QRegularExpression::MultilineOption)),
                qPrintable(lintian.Out));
        }
    }
};

QTEST_MAIN(TestPackage)
#include "tst_package.moc"
