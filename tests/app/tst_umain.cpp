// SPDX-License-Identifier: MIT
#include "UMain.h"

#include <QtTest>

// Checks how InsertThousandsSeparators groups a string from its right end, running one comparison
// for each input and result pair in the data table.
class TestUMain : public QObject {
    Q_OBJECT

private slots:
    void insertThousandsSeparators_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("result");
        QTest::newRow("1") << "1"
                           << "1";
        QTest::newRow("2") << "12"
                           << "12";
        QTest::newRow("3") << "123"
                           << "123";
        QTest::newRow("4") << "1234"
                           << "1,234";
        QTest::newRow("5") << "12345"
                           << "12,345";
        QTest::newRow("6") << "123456"
                           << "123,456";
        // Seven characters is the shortest length that gets a second separator; six, as in 123456,
        // still gets one.
        QTest::newRow("7") << "1234567"
                           << "1,234,567";
        QTest::newRow("8") << "12345678"
                           << "12,345,678";
        QTest::newRow("9") << "123456789"
                           << "123,456,789";
        // Only the last two groups of three are split off, so the leading group keeps four digits
        // here.
        QTest::newRow("10: two separators at most") << "1234567890"
                                                    << "1234,567,890";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("zero pages") << "0"
                                    << "0";
        QTest::newRow("999") << "999"
                             << "999";
        QTest::newRow("1000") << "1000"
                              << "1,000";
        QTest::newRow("1048576") << "1048576"
                                 << "1,048,576";
        // The sign stays in the leading group: these five characters split two and three, just
        // like 12345.
        QTest::newRow("counts characters, not digits") << "-1234"
                                                       << "-1,234";
    }
    // Qt Test pairs this with the _data slot by name and calls it once per row; the fetched names
    // and types must match the columns.
    void insertThousandsSeparators() {
        QFETCH(QString, input);
        QFETCH(QString, result);
        QCOMPARE(InsertThousandsSeparators(input), result);
    }
};

QTEST_MAIN(TestUMain)
#include "tst_umain.moc"
