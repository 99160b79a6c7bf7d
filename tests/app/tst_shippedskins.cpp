// SPDX-License-Identifier: MIT
// Where the program finds the skins installed with it: beside its own
// folder, as the installation lays them out, and nowhere else.

#include "ShippedSkins.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestShippedSkins : public QObject {
    Q_OBJECT

private slots:
    void foundFromTheProgramsFolder() {
        QTemporaryDir prefix;
        QVERIFY(QDir(prefix.path()).mkpath("bin"));
        QVERIFY(QDir(prefix.path()).mkpath("share/lumetta/skins"));
        QCOMPARE(ShippedSkinsFolder(prefix.filePath("bin")),
                 QFileInfo(prefix.filePath("share/lumetta/skins")).canonicalFilePath());
    }

    void noneBesideABuildFolder() {
        QTemporaryDir build;
        QCOMPARE(ShippedSkinsFolder(build.path()), QString());
    }

    void aFileIsNoFolder() {
        QTemporaryDir prefix;
        QVERIFY(QDir(prefix.path()).mkpath("bin"));
        QVERIFY(QDir(prefix.path()).mkpath("share/lumetta"));
        QFile file(prefix.filePath("share/lumetta/skins"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(ShippedSkinsFolder(prefix.filePath("bin")), QString());
    }
};

QTEST_MAIN(TestShippedSkins)
#include "tst_shippedskins.moc"
