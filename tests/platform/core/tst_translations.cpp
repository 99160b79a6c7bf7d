// SPDX-License-Identifier: MIT
// How a program's language is chosen from the user's UI languages, which
// translations it finds, and what installing one does: the program's texts
// and Qt's own follow it, and go back when it goes. A probe translation into
// German, compiled at build time, stands for a language added later.

#include "core/Exception.h"
#include "core/Translations.h"
#include "support/Files.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTranslator>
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
    // The language chosen among the translations in a folder: the probe's,
    // copied under each language's name.
    void chooseLanguage_data() {
        QTest::addColumn<QStringList>("uiLanguages");
        QTest::addColumn<QStringList>("translated");
        QTest::addColumn<QString>("language");
        const QStringList english{"en"};
        QTest::newRow("Japanese") << QStringList{"ja-JP", "ja"} << english << "ja";
        QTest::newRow("Japanese as Qt reads ja_JP.UTF-8")
            << QStringList{"ja-JP", "ja-Jpan-JP", "ja"} << english << "ja";
        QTest::newRow("Japanese alone") << QStringList{"ja"} << english << "ja";
        QTest::newRow("English") << QStringList{"en-US", "en"} << english << "en";
        QTest::newRow("British English") << QStringList{"en-GB"} << english << "en";
        QTest::newRow("C") << QStringList{"C"} << english << "en";
        QTest::newRow("POSIX") << QStringList{"POSIX"} << english << "en";
        QTest::newRow("none at all") << QStringList{} << english << "en";
        QTest::newRow("no language Qt knows") << QStringList{"xx"} << english << "en";
        QTest::newRow("a language without a translation")
            << QStringList{"de-DE", "de"} << english << "en";
        QTest::newRow("an untranslated language before Japanese")
            << QStringList{"fr-FR", "fr", "ja"} << english << "ja";
        QTest::newRow("English before Japanese")
            << QStringList{"en-US", "ja-JP"} << english << "en";
        QTest::newRow("English of a territory without its own translation before Japanese")
            << QStringList{"en-GB", "en-Latn-GB", "ja", "ja-Jpan-JP", "ja-JP"} << english << "en";
        QTest::newRow("Japanese before English")
            << QStringList{"ja", "ja-Jpan-JP", "ja-JP", "en-US"} << english << "ja";
        QTest::newRow("a third language")
            << QStringList{"de-DE"} << QStringList{"de", "en"} << "de";
        QTest::newRow("a territory's translation")
            << QStringList{"pt-BR"} << QStringList{"en", "pt_BR"} << "pt_BR";
        // Qt 6.4 shortens "pt-Latn-BR" to "pt" before it tries "pt-BR".
        QTest::newRow("the language's own translation before its territory's")
            << QStringList{"pt-BR"} << QStringList{"en", "pt", "pt_BR"} << "pt";
        QTest::newRow("then the language alone")
            << QStringList{"pt-PT"} << QStringList{"en", "pt", "pt_BR"} << "pt";
        QTest::newRow("a bare language takes its likely territory's translation")
            << QStringList{"pt"} << QStringList{"en", "pt_BR"} << "pt_BR";
    }
    void chooseLanguage() {
        QFETCH(QStringList, uiLanguages);
        QFETCH(QStringList, translated);
        QFETCH(QString, language);
        const QTemporaryDir folder;
        for (const QString& code : translated) {
            QVERIFY(QFile::copy(ProbeFolder + "/probe_de.qm",
                                folder.filePath("lumetta_" + code + ".qm")));
        }
        QTranslator translator;
        QCOMPARE(LoadTranslation(translator, folder.path(), "lumetta", uiLanguages,
                                 QLocale::Japanese, "en"),
                 language);
        // A translation is loaded for every language but the source language.
        QCOMPARE(translator.isEmpty(), language == QLatin1String("ja"));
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
    // is installed; the source language installs Qt's alone.
    void installedWhileItLives() {
        QCOMPARE(Close(), QStringLiteral("閉じる"));
        QCOMPARE(QtCancel(), QStringLiteral("Cancel"));
        {
            const TTranslations german(ProbeFolder, "probe", {"de-DE", "de"}, QLocale::Japanese,
                                       "en");
            QCOMPARE(german.Language(), QStringLiteral("de"));
            QCOMPARE(Close(), QStringLiteral("Schließen"));
            QCOMPARE(QtCancel(), QStringLiteral("Abbrechen"));
        }
        QCOMPARE(Close(), QStringLiteral("閉じる"));
        QCOMPARE(QtCancel(), QStringLiteral("Cancel"));
        {
            const TTranslations japanese(ProbeFolder, "probe", {"ja"}, QLocale::Japanese, "de");
            QCOMPARE(japanese.Language(), QStringLiteral("ja"));
            QCOMPARE(Close(), QStringLiteral("閉じる"));
            QCOMPARE(QtCancel(), QStringLiteral("キャンセル"));
        }
        QCOMPARE(QtCancel(), QStringLiteral("Cancel"));
    }

    // The translation taken when the user's languages have none is part of
    // the program: one that cannot be loaded is a broken install.
    void missingFallbackIsAnError() {
        try {
            const TTranslations french(ProbeFolder, "probe", {"it"}, QLocale::Japanese, "fr");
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
