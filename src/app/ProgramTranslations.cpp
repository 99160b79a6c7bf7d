// SPDX-License-Identifier: MIT
#include "ProgramTranslations.h"

#include <QLocale>

namespace {
const QString Folder = QStringLiteral(":/i18n");
const QString Name = QStringLiteral("lumetta");
const QString Fallback = QStringLiteral("en");
constexpr QLocale::Language SourceLanguage = QLocale::Japanese;
} // namespace

QStringList ProgramLanguages() {
    return QStringList{QLocale::languageToCode(SourceLanguage)} + TranslatedLanguages(Folder, Name);
}

QString ProgramLanguage(const QStringList& uiLanguages) {
    return ChooseLanguage(uiLanguages, SourceLanguage, TranslatedLanguages(Folder, Name), Fallback);
}

QString ProgramLanguage() {
    return ProgramLanguage(QLocale::system().uiLanguages());
}

std::unique_ptr<TTranslations> InstallProgramTranslations(const QString& language) {
    return std::make_unique<TTranslations>(Folder, Name, language, SourceLanguage);
}
