// SPDX-License-Identifier: MIT
#include "core/Translations.h"

#include "core/Exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>

QStringList TranslatedLanguages(const QString& folder, const QString& name) {
    const QString prefix = name + QLatin1Char('_');
    const QString suffix = QStringLiteral(".qm");
    QStringList languages;
    for (const QString& file :
         QDir(folder).entryList({prefix + QLatin1Char('*') + suffix}, QDir::Files, QDir::Name)) {
        languages << file.mid(prefix.size(), file.size() - prefix.size() - suffix.size());
    }
    return languages;
}

QString ChooseLanguage(const QStringList& uiLanguages, QLocale::Language sourceLanguage,
                       const QStringList& translated, const QString& fallback) {
    for (const QString& uiLanguage : uiLanguages) {
        const QLocale locale(uiLanguage);
        if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage) {
            continue;
        }
        const QString language = QLocale::languageToCode(locale.language());
        if (locale.language() == sourceLanguage) {
            return language;
        }
        // QLocale fills in the likely territory of a bare language ("de"
        // becomes de_DE), so the pair is looked for only where it was named.
        if (uiLanguage.contains(QLatin1Char('-')) || uiLanguage.contains(QLatin1Char('_'))) {
            const QString withTerritory =
                language + QLatin1Char('_') + QLocale::territoryToCode(locale.territory());
            if (translated.contains(withTerritory)) {
                return withTerritory;
            }
        }
        if (translated.contains(language)) {
            return language;
        }
    }
    return fallback;
}

TTranslations::TTranslations(const QString& folder, const QString& name, const QString& language,
                             QLocale::Language sourceLanguage)
    : FLanguage(language) {
    if (QLocale(language).language() == sourceLanguage) {
        return;
    }
    // The program's own translation is part of it: one that does not load
    // is a broken build, and the user would meet untranslated texts.
    if (!FProgram.load(name + QLatin1Char('_') + language, folder)) {
        throw EFOpenError::CannotOpen(
            QDir(folder).filePath(name + QLatin1Char('_') + language + QStringLiteral(".qm")));
    }
    QCoreApplication::installTranslator(&FProgram);
    // Qt's own texts are in English already; a system without Qt's
    // translation for the language shows them so.
    if (FQt.load(QStringLiteral("qtbase_") + language,
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(&FQt);
    }
}
