// SPDX-License-Identifier: MIT
#include "core/Exception.h"
#include "core/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Checks the number conversions and the two existence tests against fixed tables and a temporary
// folder. Each _data method fills rows that Qt Test feeds one at a time to the method of the same
// name, which fetches the columns by name. Accepted and refused texts sit in separate tables
// because a refusal is an exception, whose exact message is checked too.
class TestSysUtils : public QObject {
    Q_OBJECT

private slots:
    void strToIntAccepts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("plain") << "1000" << 1000;
        QTest::newRow("negative") << "-5" << -5;
        QTest::newRow("plus sign") << "+7" << 7;
        QTest::newRow("leading blanks") << "  42" << 42;
        QTest::newRow("leading zeros") << "007" << 7;
        QTest::newRow("largest") << "2147483647" << 2147483647;
        // The smallest int is built by subtraction because 2147483648 alone does not fit an int,
        // so negating that literal would start from a wider type.
        QTest::newRow("smallest") << "-2147483648" << int(-2147483647 - 1);
        QTest::newRow("dollar hex") << "$FF" << 255;
        QTest::newRow("0x hex") << "0x10" << 16;
        // Eight hex digits are taken as a 32-bit pattern, so 4294967295 becomes -1, while decimal
        // text is held to the signed range and 2147483648 is refused below.
        QTest::newRow("hex full width wraps") << "$FFFFFFFF" << -1;
    }
    void strToIntAccepts() {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(StrToInt(text), value);
    }

    void strToIntRejects_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("blank") << " ";
        QTest::newRow("letters") << "abc";
        QTest::newRow("decimal fraction") << "1.5";
        // Blanks are accepted before a number but not after it.
        QTest::newRow("trailing blank") << "12 ";
        QTest::newRow("sign alone") << "-";
        QTest::newRow("too large") << "2147483648";
        QTest::newRow("too small") << "-2147483649";
        QTest::newRow("far too large") << "99999999999999999999999";
        QTest::newRow("full-width digits") << QStringLiteral("１２");
        QTest::newRow("hex digits without prefix") << "FF";
        // Nine digits need 33 bits, so this is refused rather than cut down to 0.
        QTest::newRow("hex beyond 32 bits") << "$100000000";
    }
    void strToIntRejects() {
        QFETCH(QString, text);
        try {
            StrToInt(text);
            // Reached only when StrToInt returns; QFAIL records the failure and leaves the method
            // without throwing, so the catch below does not see it.
            QFAIL("no error");
        } catch (const EConvertError& error) {
            // The message quotes the text as it was given, blanks included: "12 " appears as '12
            // '.
            QCOMPARE(error.Message(), QStringLiteral("'%1' は整数ではありません").arg(text));
        }
    }

    void intToStr_data() {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0";
        QTest::newRow("hundred") << qint64(100) << "100";
        QTest::newRow("negative") << qint64(-42) << "-42";
        QTest::newRow("smallest 32-bit") << qint64(-2147483648LL) << "-2147483648";
    }
    void intToStr() {
        QFETCH(qint64, value);
        QFETCH(QString, text);
        QCOMPARE(IntToStr(value), text);
    }

    void fileExists() {
        QTemporaryDir dir;
        QFile file(dir.filePath("skin.bmp"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(QDir(dir.path()).mkdir("folder"));

        // Each test answers for its own kind only: a folder is not a file, a file is not a
        // directory, and an empty path is neither.
        QVERIFY(FileExists(dir.filePath("skin.bmp")));
        QVERIFY(!FileExists(dir.filePath("folder")));
        QVERIFY(!FileExists(dir.filePath("missing.bmp")));
        QVERIFY(!FileExists(QString()));
        QVERIFY(DirectoryExists(dir.filePath("folder")));
        QVERIFY(!DirectoryExists(dir.filePath("skin.bmp")));
        QVERIFY(!DirectoryExists(dir.filePath("missing")));
        QVERIFY(!DirectoryExists(QString()));
    }
};

QTEST_GUILESS_MAIN(TestSysUtils)
#include "tst_sysutils.moc"
