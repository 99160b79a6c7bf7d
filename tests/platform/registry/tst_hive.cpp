// SPDX-License-Identifier: MIT
#include "registry/Hive.h"
#include "registry/RegistryValue.h"

#include <QtTest>

namespace {
// Builds hives in memory and checks that lookups ignore case while the stored spelling stays as
// first written. The first test takes pairs of names from a table, stores one and asks for the
// other, then writes under the second and looks at which spelling the hive kept. The second fills
// one hive with thousands of entries and probes for each, and for names just past the last. Each
// hive is local to its test, so no state passes between runs.
const QString Top = QStringLiteral("HKEY_CURRENT_USER\\Software");

// Callers give each entry its own number, so a lookup that lands on the wrong entry shows as a
// wrong value.
TRegValue Number(int n) {
    return TRegValue{REG_DWORD, DwordData(static_cast<std::uint32_t>(n))};
}
} // namespace

class TestHive : public QObject {
    Q_OBJECT

private slots:
    // Names meet without regard to case, code point by code point, whether
    // the name is the first one its key holds or one of many after it.
    void findsNamesWithoutRegardToCase_data() {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("same");
        QTest::newRow("ASCII") << "Interval"
                               << "INTERVAL" << true;
        QTest::newRow("Latin-1") << QStringLiteral("Ärger") << QStringLiteral("äRGER") << true;
        QTest::newRow("full-width") << QStringLiteral("ＭＳ") << QStringLiteral("ｍｓ") << true;
        // Both letters are surrogate pairs, D801 DC00 and D801 DC28, so folding single UTF-16
        // units would miss this match.
        QTest::newRow("outside the first plane")
            << QStringLiteral("\U00010400x") << QStringLiteral("\U00010428X") << true;
        // Full case folding would turn the sharp s into ss and make these equal; folding one code
        // point to one does not.
        QTest::newRow("sharp s is not ss")
            << QStringLiteral("Straße") << QStringLiteral("STRASSE") << false;
        QTest::newRow("a prefix is another name") << "Skin"
                                                  << "SkinFile" << false;
        QTest::newRow("half-width kana keep their width")
            << QStringLiteral("ｶﾅ") << QStringLiteral("カナ") << false;
    }
    void findsNamesWithoutRegardToCase() {
        QFETCH(QString, written);
        QFETCH(QString, asked);
        QFETCH(bool, same);
        for (const int before : {0, 1, 40}) {
            THive hive;
            for (int i = 0; i < before; ++i) {
                hive.SetValue(Top, QStringLiteral("Other%1").arg(i), Number(i));
                hive.CreateKey(Top + QStringLiteral("\\Other%1").arg(i));
            }
            hive.SetValue(Top, written, Number(7));
            hive.CreateKey(Top + QLatin1Char('\\') + written + QStringLiteral("\\Below"));

            // Both lookups must come before the writes under the asked name, which would make it
            // exist in every row.
            std::optional<TRegValue> value = hive.FindValue(Top.toUpper(), asked);
            QCOMPARE(value.has_value(), same);
            if (same) {
                QCOMPARE(*value, Number(7));
            }
            const QString below = Top + QLatin1Char('\\') + asked + QStringLiteral("\\below");
            QCOMPARE(hive.KeyExists(below), same);
            // A name set again in another case keeps its first spelling, and
            // a key reached in another case keeps its path's.
            hive.SetValue(Top, asked, Number(8));
            hive.CreateKey(below);
            // Section 0 is Top, the first key written. A match overwrites the value in place, so
            // the last name is still the written one; otherwise the asked name is appended.
            QCOMPARE(hive.Values(0).back().Name, same ? written : asked);
            const QString spelled =
                same ? written + QStringLiteral("\\Below") : asked + QStringLiteral("\\below");
            QCOMPARE(hive.SectionPath(hive.SectionCount() - 1), Top + QLatin1Char('\\') + spelled);
        }
    }

    // A hive of many keys and values, both wide and deep, finds each of them
    // and nothing else.
    void findsEveryNameOfALargeHive() {
        THive hive;
        constexpr int Count = 3000;
        QString deep = Top;
        for (int i = 0; i < Count; ++i) {
            hive.SetValue(Top, QStringLiteral("Value%1").arg(i), Number(i));
            // Every key holds the same value name, so only the right key gives the right number.
            hive.SetValue(Top + QStringLiteral("\\Key%1").arg(i), QStringLiteral("V"), Number(i));
            if (i < 500) {
                // One level deeper per pass: i = 0 makes Top\k, and i = 499 the 500th level, whose
                // Depth is 499.
                deep += QStringLiteral("\\k");
                hive.SetValue(deep, QStringLiteral("Depth"), Number(i));
            }
        }
        for (int i = 0; i < Count; ++i) {
            std::optional<TRegValue> value = hive.FindValue(Top, QStringLiteral("VALUE%1").arg(i));
            QVERIFY2(value && *value == Number(i), qPrintable(QString::number(i)));
            value = hive.FindValue(Top + QStringLiteral("\\KEY%1").arg(i), QStringLiteral("v"));
            QVERIFY2(value && *value == Number(i), qPrintable(QString::number(i)));
        }
        QVERIFY(!hive.FindValue(Top, QStringLiteral("Value%1").arg(Count)));
        QVERIFY(!hive.KeyExists(Top + QStringLiteral("\\Key%1").arg(Count)));
        QVERIFY(hive.KeyExists(deep.toUpper()));
        QVERIFY(!hive.KeyExists(deep + QStringLiteral("\\k")));
        QCOMPARE(*hive.FindValue(deep, QStringLiteral("depth")), Number(499));
        // Top, its 3000 Key children and the 500 nested levels make 3501; the root above Top is
        // not counted as a section.
        QCOMPARE(hive.SectionCount(), std::size_t{1 + Count + 500});
    }
};

QTEST_APPLESS_MAIN(TestHive)
#include "tst_hive.moc"
