// SPDX-License-Identifier: MIT
#include "core/Translations.h"

#include "core/Exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>

namespace {
const QString Separator = QStringLiteral("_");
const QString Suffix = QStringLiteral(".qm");

// The code of the language a translation loaded from folder is in, from its
// file's name: what TranslatedLanguages lists.
QString LoadedLanguage(const QTranslator& translator, const QString& name) {
    return QFileInfo(translator.filePath()).completeBaseName().mid(name.size() + Separator.size());
}
} // namespace

QStringList TranslatedLanguages(const QString& folder, const QString& name) {
    const QString prefix = name + Separator;
    QStringList languages;
    for (const QString& file :
         QDir(folder).entryList({prefix + QLatin1Char('*') + Suffix}, QDir::Files, QDir::Name)) {
        languages << file.mid(prefix.size(), file.size() - prefix.size() - Suffix.size());
    }
    return languages;
}

QString LoadTranslation(QTranslator& translator, const QString& folder, const QString& name,
                        const QStringList& uiLanguages, QLocale::Language sourceLanguage,
                        const QString& fallback) {
    // The user's languages are tried one after another, each with all of Qt's
    // matching, rather than handed to Qt as one locale: the source language
    // has no translation file, and must win where it comes first.
    for (const QString& uiLanguage : uiLanguages) {
        const QLocale locale(uiLanguage);
        if (locale.language() == sourceLanguage) {
            return QLocale::languageToCode(sourceLanguage);
        }
        if (translator.load(locale, name, Separator, folder, Suffix)) {
            return LoadedLanguage(translator, name);
        }
    }
    if (!translator.load(name + Separator + fallback + Suffix, folder)) {
        throw EFOpenError::CannotOpen(QDir(folder).filePath(name + Separator + fallback + Suffix));
    }
    return fallback;
}

TTranslations::TTranslations(const QString& folder, const QString& name,
                             const QStringList& uiLanguages, QLocale::Language sourceLanguage,
                             const QString& fallback)
    : FLanguage(LoadTranslation(FProgram, folder, name, uiLanguages, sourceLanguage, fallback)) {
    if (FLanguage != QLocale::languageToCode(sourceLanguage)) {
        QCoreApplication::installTranslator(&FProgram);
    }
    // Qt's own texts (the file chooser, an edit's context menu) are written
    // in English, whatever the program's source language: they are
    // translated for the source language too. A system without Qt's
    // translation for the language shows them in English.
    if (FQt.load(QLocale(FLanguage), QStringLiteral("qtbase"), Separator,
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath), Suffix)) {
        QCoreApplication::installTranslator(&FQt);
    }
}
