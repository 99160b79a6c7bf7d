// SPDX-License-Identifier: MIT
#include "Settings.h"

#include "registry/HiveFile.h"

#include <QCoreApplication>

QString StoredDefaultText(const TStoredSetting& setting) {
    if (const auto* number = std::get_if<std::int32_t>(&setting.Default)) {
        return QString::number(*number);
    }
    if (const auto* flag = std::get_if<bool>(&setting.Default)) {
        return QString::number(*flag ? 1 : 0);
    }
    return QLatin1Char('"') + std::get<QLatin1StringView>(setting.Default) + QLatin1Char('"');
}

ERegistryException SettingReadFailed(const ERegistryException& error, const TStoredSetting& setting,
                                     bool defaultUsed) {
    // The first line stays the registry's own, which says what failed; the
    // second says where, so that the user can mend the file, and what the
    // program does instead.
    const QString file = THiveFile::UserHivePath();
    const QString where =
        defaultUsed ? QCoreApplication::translate(
                          "Settings", "設定ファイル %1 の値の代わりに既定の %2 を使います")
                          .arg(file, StoredDefaultText(setting))
                    : QCoreApplication::translate("Settings", "設定ファイル: %1").arg(file);
    return ERegistryException(error.Message() + QLatin1Char('\n') + where);
}
