// SPDX-License-Identifier: MIT
#include "core/Exception.h"

#include <QCoreApplication>
#include <cstring>
#include <utility>

Exception::Exception(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toUtf8()) {}

ERegistryException ERegistryException::GetDataFailed(const QString& name) {
    return ERegistryException(
        QCoreApplication::translate("Exception", "'%1' の取得に失敗しました").arg(name));
}

ERegistryException ERegistryException::InvalidDataType(const QString& name) {
    return ERegistryException(
        QCoreApplication::translate("Exception", "'%1' のﾃﾞｰﾀ型が不正です").arg(name));
}

ERegistryException ERegistryException::SetDataFailed(const QString& name) {
    return ERegistryException(
        QCoreApplication::translate("Exception", "'%1' の設定に失敗しました").arg(name));
}

ERegistryException ERegistryException::SetDataFailed(const QString& name, const QString& fileName,
                                                     int error) {
    return ERegistryException(SetDataFailed(name).Message() + QLatin1Char('\n') +
                              QStringLiteral("%1: %2").arg(fileName, FileErrorText(error)));
}

ERegistryException ERegistryException::SettingsNotParsed(const QString& fileName,
                                                         const QString& baseName, qsizetype line,
                                                         const QString& expected) {
    return ERegistryException(
        QCoreApplication::translate(
            "Exception",
            "設定ファイル %1 の %2 行目を読み取れません。そこには「%3」"
            "があるはずです。その行の値には既定の設定を使い、ほかの値はファイルのとおりに使います。"
            "\n"
            "元のファイルは、次に設定を保存するときに同じフォルダーに %4.corrupt-<日時> "
            "として残します")
            .arg(fileName, QString::number(line), expected, baseName));
}

ERegistryException ERegistryException::SettingsUnreadable(const QString& fileName, int error) {
    return ERegistryException(
        QCoreApplication::translate(
            "Exception", "設定ファイル %1 を読み込めないため、既定の設定を使います。\n%2")
            .arg(fileName, FileErrorText(error)));
}

QString FileErrorText(int error) {
    switch (error) {
    case ENotRegularFile:
        return QCoreApplication::translate("Exception", "通常のファイルではありません");
    case ELockHeld:
        return QCoreApplication::translate("Exception", "ほかのプロセスが使用中です");
    case ESymbolicLink:
        return QCoreApplication::translate("Exception",
                                           "シンボリックリンクです (リンク先は使いません)");
    default:
        break;
    }
    // In the user's language where the C library has it.
    return QString::fromLocal8Bit(std::strerror(error));
}

EConvertError EConvertError::InvalidInteger(const QString& text) {
    return EConvertError(
        QCoreApplication::translate("Exception", "'%1' は整数ではありません").arg(text));
}

EFOpenError EFOpenError::CannotOpen(const QString& fileName) {
    return EFOpenError(
        QCoreApplication::translate("Exception", "ﾌｧｲﾙ %1 は開けません").arg(fileName));
}

EInvalidGraphic EInvalidGraphic::InvalidBitmap() {
    return EInvalidGraphic(QCoreApplication::translate("Exception", "ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です"));
}

EOutOfResources EOutOfResources::NoTimers() {
    return EOutOfResources(QCoreApplication::translate("Exception", "ﾀｲﾏｰを取得できません"));
}
