// SPDX-License-Identifier: MIT
#include "ProgramTranslations.h"

#include <QTranslator>

namespace {
// Keeps one set of translation settings for listing the languages, choosing one and installing it,
// so that the three agree.
const QString Folder = QStringLiteral(":/i18n");
const QString Name = QStringLiteral("lumetta");
const QString Fallback = QStringLiteral("en");
constexpr QLocale::Language SourceLanguage = QLocale::Japanese;
} // namespace

QStringList ProgramLanguages() {
    // The source language leads the list, as the code "ja".
    return QStringList{QLocale::languageToCode(SourceLanguage)} + TranslatedLanguages(Folder, Name);
}

QString ProgramLanguage(const QStringList& uiLanguages) {
    // A local that ends with this call: it serves only to find the language.
    QTranslator translator;
    return LoadTranslation(translator, Folder, Name, uiLanguages, SourceLanguage, Fallback);
}

std::unique_ptr<TTranslations> InstallProgramTranslations(const QStringList& uiLanguages) {
    return std::make_unique<TTranslations>(Folder, Name, uiLanguages, SourceLanguage, Fallback);
}
