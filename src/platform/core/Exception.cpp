// SPDX-License-Identifier: MIT
#include "core/Exception.h"

#include <QCoreApplication>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <utility>

// FMessage is declared before FUtf8, so it is filled first, and FUtf8 converts the stored text
// rather than the moved-from parameter. Keeping the bytes as a member lets what() return a pointer
// that stays valid as long as the exception does.
Exception::Exception(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toUtf8()) {}

ERegistryException ERegistryException::GetDataFailed(const QString& name) {
    // The text is translated when the error is made, so it keeps the language installed at that
    // moment.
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
    // The overload without a file supplies the first line. Both strings go into one arg() call,
    // which fills the places in a single pass, so a "%2" inside a file name is left as it is.
    ERegistryException failed(SetDataFailed(name).Message() + QLatin1Char('\n') +
                              QStringLiteral("%1: %2").arg(fileName, FileErrorText(error)));
    failed.FReason = error;
    return failed;
}

ERegistryException ERegistryException::SettingsNotParsed(const QString& fileName,
                                                         const QString& baseName, qsizetype line,
                                                         const QString& expected) {
    // The line number becomes text first because the arg() overload that fills all the places at
    // once takes strings.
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

// count is the total and lines may hold fewer entries; the message states the total and lists no
// more than ten.
ERegistryException
ERegistryException::SettingsNotParsed(const QString& fileName, const QString& baseName,
                                      const std::vector<std::pair<qsizetype, QString>>& lines,
                                      qsizetype count) {
    // Both sizes are tested: a count of 1 with an empty list has no front() to read and must take
    // the general text below.
    if (count == 1 && lines.size() == 1) {
        return SettingsNotParsed(fileName, baseName, lines.front().first, lines.front().second);
    }
    // A box has room for a few lines; the file itself shows the rest.
    constexpr std::size_t Shown = 10;
    QStringList where;
    for (std::size_t i = 0; i < lines.size() && i < Shown; ++i) {
        where << QCoreApplication::translate("Exception", "%1 行目: 「%2」があるはずです")
                     .arg(QString::number(lines[i].first), lines[i].second);
    }
    // where holds just the listed lines at this point, so the difference is what was left out:
    // with a count of 25 and 12 entries in lines, ten are listed and the last row reports 15 more.
    if (count > qsizetype(where.size())) {
        where << QCoreApplication::translate("Exception", "ほかに %1 行あります")
                     .arg(QString::number(count - where.size()));
    }
    return ERegistryException(
        QCoreApplication::translate(
            "Exception",
            "設定ファイル %1 の %2 行を読み取れません。それらの行の値には既定の設定を使い、"
            "ほかの値はファイルのとおりに使います。\n%3\n"
            "元のファイルは、次に設定を保存するときに同じフォルダーに %4.corrupt-<日時> "
            "として残します")
            .arg(fileName, QString::number(count), where.join(QLatin1Char('\n')), baseName));
}

ERegistryException ERegistryException::SettingsUnreadable(const QString& fileName, int error) {
    return ERegistryException(
        QCoreApplication::translate(
            "Exception", "設定ファイル %1 を読み込めないため、既定の設定を使います。\n%2")
            .arg(fileName, FileErrorText(error)));
}

QString FileErrorText(int error) {
    // The library's own negative reasons are picked out before strerror, which knows just the
    // system's numbers.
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

// An error not listed counts as one that may pass, so ELockHeld, ENOSPC and EACCES give false. A
// number belongs in the list when trying again cannot succeed by itself.
bool LastingFileError(int error) {
    switch (error) {
    case ENotRegularFile:
    case ESymbolicLink:
    case EISDIR:
    case ENOTDIR:
    case ELOOP:
    case EFBIG:
    case ENAMETOOLONG:
    case EINVAL:
    case ENXIO:
    case ENODEV:
    case EOVERFLOW:
        return true;
    default:
        return false;
    }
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
