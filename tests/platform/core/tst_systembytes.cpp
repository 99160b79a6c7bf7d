// SPDX-License-Identifier: MIT
#include "core/SystemBytes.h"

#include <QtTest>

// File names and stored strings go through a QString and back to the same
// bytes, whether or not they are valid UTF-8.
class TestSystemBytes : public QObject {
    Q_OBJECT

private slots:
    void anyBytesComeBackUnchanged_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("utf8"); // decodes as QString::fromUtf8 does
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("ASCII path") << QByteArray("/home/user/skin.bmp") << true;
        QTest::newRow("Japanese") << QByteArray("/home/ユーザー/皮.bmp") << true;
        QTest::newRow("outside the BMP") << QByteArray("\xF0\x9F\x98\x80.bmp") << true;
        QTest::newRow("replacement character itself") << QByteArray("\xEF\xBF\xBD") << true;
        QTest::newRow("Latin-1 byte") << QByteArray("/tmp/sk\xE9n.bmp") << false;
        QTest::newRow("Shift JIS") << QByteArray("/tmp/\x94\xE7.bmp") << false;
        QTest::newRow("0xFF 0xFE") << QByteArray("\xFF\xFE") << false;
        QTest::newRow("lone continuation") << QByteArray("a\x80z") << false;
        QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << false;
        QTest::newRow("encoded surrogate") << QByteArray("\xED\xB2\x80") << false;
        QTest::newRow("cut short at the end") << QByteArray("ab\xE3\x81") << false;
        QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
        QTest::newRow("valid after invalid") << QByteArray("\xFF皮\xFE") << false;
    }
    void anyBytesComeBackUnchanged() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, utf8);
        const QString text = FromSystemBytes(bytes);
        QCOMPARE(ToSystemBytes(text), bytes);
        if (utf8) {
            QCOMPARE(text, QString::fromUtf8(bytes));
        } else {
            QVERIFY(!text.contains(QChar(QChar::ReplacementCharacter)));
        }
    }

    // The valid parts of a name stay readable text; each other byte is one
    // character of its own.
    void invalidBytesAreEscapedOneByOne() {
        const QString text = FromSystemBytes(QByteArray("a\xFF皮"));
        QCOMPARE(text.size(), 3);
        QCOMPARE(text.at(0), QLatin1Char('a'));
        QCOMPARE(text.at(1).unicode(), char16_t(0xDCFF));
        QCOMPARE(text.at(2), QChar(u'皮'));
    }

    // Text that never came from bytes encodes as UTF-8, a pair of
    // surrogates included.
    void ordinaryTextEncodesAsUtf8() {
        const QString text = QStringLiteral("/home/ユーザー/😀.bmp");
        QCOMPARE(ToSystemBytes(text), text.toUtf8());
    }
};

QTEST_APPLESS_MAIN(TestSystemBytes)
#include "tst_systembytes.moc"
