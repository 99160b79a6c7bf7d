// SPDX-License-Identifier: MIT
// How a program's language is chosen from the user's UI languages, which
// translations it finds, and what installing one does: the program's texts
// and Qt's own follow it, and go back when it goes. A probe translation into
// German, compiled at build time, stands for a language added later.

#include "core/Exception.h"
#include "core/Translations.h"
#include "support/Files.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString ProbeFolder = QStringLiteral(LUMETTA_PROBE_TRANSLATIONS);

QString Close() {
    return QCoreApplication::translate("Probe", "閉じる");
}
// A text of Qt's own, on its standard buttons.
QString QtCancel() {
    return QCoreApplication::translate("QPlatformTheme", "Cancel");
}
} // namespace

class TestTranslations : public QObject {
    Q_OBJECT

private slots:
    void chooseLanguage_data() {
        QTest::addColumn<QStringList>("uiLanguages");
        QTest::addColumn<QStringList>("translated");
        QTest::addColumn<QString>("language");
        const QStringList english{"en"};
        QTest::newRow("Japanese") << QStringList{"ja-JP", "ja"} << english << "ja";
        QTest::newRow("English") << QStringList{"en-US", "en"} << english << "en";
        QTest::newRow("British English") << QStringList{"en-GB"} << english << "en";
        QTest::newRow("C") << QStringList{"C"} << english << "en";
        QTest::newRow("none at all") << QStringList{} << english << "en";
        QTest::newRow("a language without a translation")
            << QStringList{"de-DE", "de"} << english << "en";
        QTest::newRow("an untranslated language before Japanese")
            << QStringList{"fr-FR", "fr", "ja"} << english << "ja";
        QTest::newRow("English before Japanese")
            << QStringList{"en-US", "ja-JP"} << english << "en";
        QTest::newRow("a third language")
            << QStringList{"de-DE"} << QStringList{"de", "en"} << "de";
        QTest::newRow("language and territory first")
            << QStringList{"pt-BR"} << QStringList{"en", "pt", "pt_BR"} << "pt_BR";
        QTest::newRow("then the language alone")
            << QStringList{"pt-PT"} << QStringList{"en", "pt", "pt_BR"} << "pt";
        QTest::newRow("a bare language takes no territory's translation")
            << QStringList{"pt"} << QStringList{"en", "pt_BR"} << "en";
    }
    void chooseLanguage() {
        QFETCH(QStringList, uiLanguages);
        QFETCH(QStringList, translated);
        QFETCH(QString, language);
        QCOMPARE(ChooseLanguage(uiLanguages, QLocale::Japanese, translated, "en"), language);
    }

    void translatedLanguagesComeFromTheFileNames() {
        QTemporaryDir folder;
        for (const char* name :
             {"lumetta_en.qm", "lumetta_pt_BR.qm", "lumetta_de.ts", "other_fr.qm", "lumetta.qm"}) {
            QVERIFY(WriteFileBytes(folder.filePath(name), "x"));
        }
        QCOMPARE(TranslatedLanguages(folder.path(), "lumetta"), (QStringList{"en", "pt_BR"}));
        QCOMPARE(TranslatedLanguages(folder.filePath("missing"), "lumetta"), QStringList());
    }

    // The program's texts and Qt's own follow the installed language while it
    // is installed; the source language installs nothing.
    void installedWhileItLives() {
        QCOMPARE(Close(), QStringLiteral("閉じる"));
        QCOMPARE(QtCancel(), QStringLiteral("Cancel"));
        {
            const TTranslations german(ProbeFolder, "probe", "de", QLocale::Japanese);
            QCOMPARE(german.Language(), QStringLiteral("de"));
            QCOMPARE(Close(), QStringLiteral("Schließen"));
            QCOMPARE(QtCancel(), QStringLiteral("Abbrechen"));
        }
        QCOMPARE(Close(), QStringLiteral("閉じる"));
        QCOMPARE(QtCancel(), QStringLiteral("Cancel"));
        {
            const TTranslations japanese(ProbeFolder, "probe", "ja", QLocale::Japanese);
            QCOMPARE(Close(), QStringLiteral("閉じる"));
            QCOMPARE(QtCancel(), QStringLiteral("Cancel"));
        }
    }

    // A translation the program lists but cannot load is a broken install.
    void missingTranslationIsAnError() {
        try {
            const TTranslations french(ProbeFolder, "probe", "fr", QLocale::Japanese);
            QFAIL("no error");
        } catch (const EFOpenError& error) {
            QCOMPARE(error.Message(),
                     QStringLiteral("ﾌｧｲﾙ %1 は開けません").arg(ProbeFolder + "/probe_fr.qm"));
        }
        QCOMPARE(Close(), QStringLiteral("閉じる"));
    }
};

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
