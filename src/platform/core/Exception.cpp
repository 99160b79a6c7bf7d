// SPDX-License-Identifier: MIT
#include "core/Exception.h"

#include <QCoreApplication>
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
