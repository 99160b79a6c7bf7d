// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

// The user's settings file as tests write it and expect it: REGEDIT4 text
// with the one key the program keeps its stored values under (the table of
// StoredSettings.h), as the hive file spells it.
namespace SettingsFile {

// The file's first line, the blank line and the settings key's header.
extern const QByteArray Head;

// Every stored value at its default, in the file's order, as a first run
// closed untouched leaves them: the strip at (320, 320), an interval of
// 1000, always on top, the skin box unchecked and "none".
extern const QByteArrayList Defaults;
// The same with the strip at (100, 50) and an interval of 500.
extern const QByteArrayList Example;

// The settings key with these value lines.
QByteArray Hive(const QByteArrayList& lines);

// The data of a dword value: "dword:" and eight hex digits.
QByteArray Dword(quint32 value);
// The data of a string value: the text in quotes, with \ and " escaped.
QByteArray String(const QString& text);
// A value line: "name"=data.
QByteArray Value(const QByteArray& name, const QByteArray& data);

// Value lines changed one by one; by default the example's.
class TValues {
public:
    explicit TValues(QByteArrayList lines = Example);
    // Sets the value's data in its place, or adds it at the end.
    TValues& Set(const QByteArray& name, const QByteArray& data);
    // Leaves the value out.
    TValues& Drop(const QByteArray& name);
    const QByteArrayList& Lines() const { return FLines; }
    // The whole file.
    QByteArray Text() const { return Hive(FLines); }

private:
    qsizetype IndexOf(const QByteArray& name) const;
    QByteArrayList FLines;
};

} // namespace SettingsFile
