#include "support/SettingsFile.h"

namespace SettingsFile {

const QByteArray Head = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\qel\\RIREzura]\n";

const QByteArrayList Example = {
    "\"FMain->Left\"=dword:00000064", "\"FMain->Top\"=dword:00000032",
    "\"Interval\"=dword:000001f4",    "\"fsStayOnTop\"=dword:00000001",
    "\"UseSkin\"=dword:00000000",     "\"SkinFileName\"=\"none\"",
};

const QByteArrayList Defaults = {
    "\"FMain->Left\"=dword:00000140", "\"FMain->Top\"=dword:00000140",
    "\"Interval\"=dword:000003e8",    "\"fsStayOnTop\"=dword:00000001",
    "\"UseSkin\"=dword:00000000",     "\"SkinFileName\"=\"none\"",
};

QByteArray Hive(const QByteArrayList& lines) {
    QByteArray text = Head;
    for (const QByteArray& line : lines) {
        text += line + '\n';
    }
    return text + '\n';
}

QByteArray Dword(quint32 value) {
    return "dword:" + QByteArray::number(value, 16).rightJustified(8, '0');
}

QByteArray String(const QString& text) {
    QByteArray escaped = text.toUtf8();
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
        FLines[at] = Value(name, data);
    }
    return *this;
}

TValues& TValues::Drop(const QByteArray& name) {
    const qsizetype at = IndexOf(name);
    if (at >= 0) {
        FLines.removeAt(at);
    }
    return *this;
}

qsizetype TValues::IndexOf(const QByteArray& name) const {
    const QByteArray start = Value(name, {});
    for (qsizetype i = 0; i < FLines.size(); ++i) {
        if (FLines[i].startsWith(start)) {
            return i;
        }
    }
    return -1;
}

} // namespace SettingsFile
