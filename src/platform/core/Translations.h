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

// Loads into translator the translation for the first of uiLanguages that the
// program speaks, and returns that language's code: the source language's
// (such as "ja"), for which nothing is loaded, or that of the translation
// found, by Qt's rules for a locale's translation (QTranslator::load with
// the language's QLocale): "pt-BR" finds a translation "pt_BR" or "pt", and
// a language named alone is also taken in its likely territory ("pt" finds
// "pt_BR"). Where both ship, Qt 6.4 takes "pt" for "pt-BR": it shortens the
// tag with its script, "pt-Latn-BR", to the language before it tries "pt-BR". A language the
// program does not speak is passed over, as are "C" and "POSIX", which name none; when none is
// left, fallback, whose translation is part of the program: one that does not load raises
// EFOpenError, naming the file.
QString LoadTranslation(QTranslator& translator, const QString& folder, const QString& name,
                        const QStringList& uiLanguages, QLocale::Language sourceLanguage,
                        const QString& fallback);

// The program's translation into the language chosen as LoadTranslation
// chooses it, and Qt's own (its standard buttons, the file chooser),
// installed into the running application while this lives. The source
// language needs no translation of the program's texts, but Qt's own are
// English and take theirs all the same.
class TTranslations {
public:
    TTranslations(const QString& folder, const QString& name, const QStringList& uiLanguages,
                  QLocale::Language sourceLanguage, const QString& fallback);
    TTranslations(const TTranslations&) = delete;
    TTranslations& operator=(const TTranslations&) = delete;

    QString Language() const { return FLanguage; }

private:
    // Removed from the application by their destructors.
    QTranslator FProgram;
    QTranslator FQt;
    QString FLanguage;
};
