// SPDX-License-Identifier: MIT
#include "forms/FontSubstitutes.h"

#include <QFont>
#include <QString>
#include <QStringList>
#include <fontconfig/fontconfig.h>

namespace {
// The family fontconfig picks for a sans-serif Japanese text, or empty when
// no installed font covers Japanese at all.
QString AnyJapaneseSans() {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=ja"));
    if (!pattern) {
        return {};
    }
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) {
        return {};
    }
    QString family;
    FcChar8* name = nullptr;
    FcLangSet* languages = nullptr;
    if (FcPatternGetLangSet(match, FC_LANG, 0, &languages) == FcResultMatch &&
        FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual &&
        FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch) {
        family = QString::fromUtf8(reinterpret_cast<const char*>(name));
    }
    FcPatternDestroy(match);
    return family;
}
} // namespace

void EnsureFontSubstitutes() {
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    // The proportional Gothic first, as the Windows font is proportional;
    // Qt (6.4) takes the first of these that is installed.
    QStringList proportionalGothic{QStringLiteral("IPAPGothic"),
                                   QStringLiteral("Noto Sans CJK JP")};
    const QString fallback = AnyJapaneseSans();
    if (!fallback.isEmpty() && !proportionalGothic.contains(fallback)) {
        proportionalGothic << fallback;
    }
    for (const QString& name : {QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic")}) {
        QFont::removeSubstitutions(name);
        QFont::insertSubstitutions(name, proportionalGothic);
    }
}
