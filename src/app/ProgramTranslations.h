// SPDX-License-Identifier: MIT
#pragma once

#include "core/Translations.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <memory>

// The program's texts are written in Japanese, the source language; its
// translations are compiled from translations/lumetta_<language>.ts at build
// time and embedded as :/i18n/lumetta_<language>.qm. A user whose languages
// include neither Japanese nor a translated one reads English.

// Every language the program speaks: Japanese, then its translations.
QStringList ProgramLanguages();

// The language the program speaks to a user with these UI languages.
QString ProgramLanguage(const QStringList& uiLanguages);

// The program's and Qt's translations for a user with these UI languages, by
// default the user's own (QLocale::system()), installed while the result
// lives; nothing is installed for Japanese.
std::unique_ptr<TTranslations>
InstallProgramTranslations(const QStringList& uiLanguages = QLocale::system().uiLanguages());
