// SPDX-License-Identifier: MIT
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTranslator>

// A program's texts are written in one language, the source language of its
// translations; every other language it speaks is a compiled translation
// <folder>/<name>_<language>.qm (embedded as a resource). The language is
// chosen as a desktop program chooses it, from the user's UI languages in
// their order of preference (LANGUAGE, then LC_ALL, LC_MESSAGES, LANG, as
// QLocale reads them).

// The codes of the languages a program has translations for, such as "en",
// from the names of the files in folder.
QStringList TranslatedLanguages(const QString& folder, const QString& name);

// The first of uiLanguages that the program speaks: the source language (its
// code, such as "ja") or a translated one, matched by language and territory
// ("pt_BR") before the language alone ("pt"). A language the program does not
// speak is passed over; when none is left, fallback. "C" and "POSIX" name no
// language.
QString ChooseLanguage(const QStringList& uiLanguages, QLocale::Language sourceLanguage,
                       const QStringList& translated, const QString& fallback);

// The program's translation into one language and Qt's own (its standard
// buttons, the file chooser), installed into the running application while
// this lives. The source language needs none: nothing is installed for it.
class TTranslations {
public:
    TTranslations(const QString& folder, const QString& name, const QString& language,
                  QLocale::Language sourceLanguage);
    TTranslations(const TTranslations&) = delete;
    TTranslations& operator=(const TTranslations&) = delete;

    QString Language() const { return FLanguage; }

private:
    QString FLanguage;
    // Removed from the application by their destructors.
    QTranslator FProgram;
    QTranslator FQt;
};
