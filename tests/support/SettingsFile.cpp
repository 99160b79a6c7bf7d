// SPDX-License-Identifier: MIT
#include "support/SettingsFile.h"

#include "StoredSettings.h"

namespace SettingsFile {

const QByteArray Head = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\qel\\RIREzura]\n";

namespace {
// The file's data of a stored value.
QByteArray Data(const std::variant<std::int32_t, bool, QLatin1StringView>& value) {
    if (const auto* number = std::get_if<std::int32_t>(&value)) {
        // The cast keeps the bit pattern, so -1 is written as dword:ffffffff.
        return Dword(static_cast<quint32>(*number));
    }
    if (const auto* flag = std::get_if<bool>(&value)) {
        return Dword(*flag ? 1 : 0);
    }
    return String(std::get<QLatin1StringView>(value));
}

QByteArrayList DefaultLines() {
    QByteArrayList lines;
    for (const TStoredSetting* setting : StoredSettings::All) {
        lines << Value(QByteArray(setting->Name.data(), setting->Name.size()),
                       Data(setting->Default));
    }
    return lines;
}
} // namespace

// Must stay above Example, which copies it: constants in one source file are initialised from top
// to bottom.
const QByteArrayList Defaults = DefaultLines();

const QByteArrayList Example = TValues(Defaults)
                                   .Set("FMain->Left", Dword(100))
                                   .Set("FMain->Top", Dword(50))
                                   .Set("Interval", Dword(500))
                                   .Lines();

QByteArray Hive(const QByteArrayList& lines) {
    QByteArray text = Head;
    for (const QByteArray& line : lines) {
        text += line + '\n';
    }
    // The extra newline leaves a blank line after the last value; with no lines, the result is
    // Head and that blank line.
    return text + '\n';
}

QByteArray Dword(quint32 value) {
    // 500 is 1f4 in hex and becomes dword:000001f4.
    return "dword:" + QByteArray::number(value, 16).rightJustified(8, '0');
}

QByteArray String(const QString& text) {
    QByteArray escaped = text.toUtf8();
    // Backslashes are doubled first; the other way round, the ones added before quotes would be
    // doubled as well. The text a"b becomes a\"b.
    escaped.replace("\\", "\\\\").replace("\"", "\\\"");
    return '"' + escaped + '"';
}

QByteArray Value(const QByteArray& name, const QByteArray& data) {
    return '"' + name + "\"=" + data;
}

TValues::TValues(QByteArrayList lines) : FLines(std::move(lines)) {}

TValues& TValues::Set(const QByteArray& name, const QByteArray& data) {
    const qsizetype at = IndexOf(name);
    if (at < 0) {
        FLines << Value(name, data);
    } else {
        // Replacing in place keeps the order of the lines, which matters when whole files are
        // compared.
        FLines[at] = Value(name, data);
    }
    return *this;
}

TValues& TValues::Drop(const QByteArray& name) {
    // A name that is not there leaves the list unchanged.
    const qsizetype at = IndexOf(name);
    if (at >= 0) {
        FLines.removeAt(at);
    }
    return *this;
}

qsizetype TValues::IndexOf(const QByteArray& name) const {
    // With empty data this is the quoted name and the equals sign, so looking for Interval cannot
    // match a longer name that begins the same way.
    const QByteArray start = Value(name, {});
    for (qsizetype i = 0; i < FLines.size(); ++i) {
        if (FLines[i].startsWith(start)) {
            return i;
        }
    }
    return -1;
}

} // namespace SettingsFile
