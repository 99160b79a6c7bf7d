// SPDX-License-Identifier: MIT
#include "registry/HiveText.h"

#include "core/LittleEndian.h"

#include <QStringDecoder>
#include <QStringTokenizer>
#include <vector>

namespace {
const QString Regedit4 = QStringLiteral("REGEDIT4");
const QString Regedit5 = QStringLiteral("Windows Registry Editor Version 5.00");

std::optional<QString> Decode(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE")) {
        if (bytes.size() % 2 != 0) {
            return std::nullopt;
        }
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                  (bytes.size() - 2) / 2);
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

// The whole text, in either encoding, as Unicode: a surrogate without its
// partner would leave a name that no UTF-8 file can hold, and the next write
// would rename the value.
std::optional<QString> DecodeText(const QByteArray& bytes) {
    std::optional<QString> text = Decode(bytes);
    if (!text || !QStringView(*text).isValidUtf16()) {
        return std::nullopt;
    }
    return text;
}

// A key path with an empty segment names no key, and one more than 512
// levels deep cannot be in a Windows registry, whose tree ends there; such a
// path is no export of one, and would make a tree of every level in memory.
bool IsKeyPath(const QString& path) {
    constexpr qsizetype MaxDepth = 512;
    return !path.startsWith(QLatin1Char('\\')) && !path.endsWith(QLatin1Char('\\')) &&
           !path.contains(QLatin1String("\\\\")) && path.count(QLatin1Char('\\')) < MaxDepth;
}

// Key paths and value names cannot carry a line break in any REGEDIT form.
// A lone carriage return can reach one from a file, since lines end at line
// feeds, so the parser refuses such a name rather than read what could never
// be written back.
bool HasLineBreak(const QString& text) {
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// A cursor over one logical line of the file.
class TLineReader {
public:
    explicit TLineReader(QStringView line) : FLine(line) {}

    bool AtEnd() const { return FPos >= FLine.size(); }
    QChar Peek() const { return AtEnd() ? QChar() : FLine.at(FPos); }
    void Skip() { ++FPos; }
    void SkipBlanks() {
        while (!AtEnd() && (Peek() == QLatin1Char(' ') || Peek() == QLatin1Char('\t'))) {
            ++FPos;
        }
    }
    bool Take(QLatin1StringView word) {
        if (FLine.sliced(FPos).startsWith(word, Qt::CaseInsensitive)) {
            FPos += word.size();
            return true;
        }
        return false;
    }
    QStringView Rest() const { return FLine.sliced(FPos); }

    // A quoted text after its opening quote. Only \\ and \" are escapes, as
    // regedit writes them; a backslash before anything else is kept as it is,
    // which is what a person editing "C:\path" by hand means.
    std::optional<QString> Quoted() {
        QString result;
        while (!AtEnd()) {
            const QChar c = FLine.at(FPos++);
            if (c == QLatin1Char('"')) {
                return result;
            }
            if (c == QLatin1Char('\\') && !AtEnd() &&
                (Peek() == QLatin1Char('\\') || Peek() == QLatin1Char('"'))) {
                result += FLine.at(FPos++);
            } else {
                result += c;
            }
        }
        return std::nullopt;
    }

private:
    QStringView FLine;
    qsizetype FPos = 0;
};

bool IsHexDigits(QStringView text, int maxDigits) {
    if (text.isEmpty() || text.size() > maxDigits) {
        return false;
    }
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool hex =
            (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
        if (!hex) {
            return false;
        }
    }
    return true;
}

std::optional<QByteArray> HexBytes(QStringView text) {
    QByteArray bytes;
    QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return bytes;
    }
    // Regedit ends a continued line with a comma; tolerate one at the very end.
    if (trimmed.endsWith(QLatin1Char(',')) && trimmed.size() > 1) {
        trimmed.chop(1);
    }
    bytes.reserve(trimmed.size() / 3 + 1);
    for (const QStringView part : QStringTokenizer(trimmed, QLatin1Char(','))) {
        const QStringView digits = part.trimmed();
        if (!IsHexDigits(digits, 2)) {
            return std::nullopt;
        }
        bytes.append(static_cast<char>(digits.toUInt(nullptr, 16)));
    }
    return bytes;
}

QByteArray Utf16ToUtf8(const QByteArray& data) {
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(data.constData()), data.size() / 2)
        .toUtf8();
}

// Parses the data after "=" of a value line; may pull continuation lines.
std::optional<TRegValue> ValueData(TLineReader& reader, const std::vector<QStringView>& lines,
                                   std::size_t& index, bool utf16Strings) {
    if (reader.Peek() == QLatin1Char('"')) {
        reader.Skip();
        const std::optional<QString> text = reader.Quoted();
        if (!text || !reader.Rest().trimmed().isEmpty()) {
            return std::nullopt;
        }
        return TRegValue{REG_SZ, text->toUtf8()};
    }
    if (reader.Take(QLatin1StringView("dword:"))) {
        const QStringView digits = reader.Rest().trimmed();
        if (!IsHexDigits(digits, 8)) {
            return std::nullopt;
        }
        return TRegValue{REG_DWORD, PackLittleEndian32(digits.toUInt(nullptr, 16))};
    }
    if (reader.Take(QLatin1StringView("hex"))) {
        std::uint32_t type = REG_BINARY;
        if (reader.Peek() == QLatin1Char('(')) {
            reader.Skip();
            QString digits;
            while (!reader.AtEnd() && reader.Peek() != QLatin1Char(')')) {
                digits += reader.Peek();
                reader.Skip();
            }
            if (reader.AtEnd() || !IsHexDigits(digits, 8)) {
                return std::nullopt;
            }
            reader.Skip();
            type = digits.toUInt(nullptr, 16);
        }
        if (!reader.Take(QLatin1StringView(":"))) {
            return std::nullopt;
        }
        // Each line is looked at once as it is added, so that a long value
        // continued over thousands of lines costs no more than its length.
        QString hex = reader.Rest().toString();
        for (;;) {
            qsizetype end = hex.size();
            while (end > 0 && hex.at(end - 1).isSpace()) {
                --end;
            }
            if (end == 0 || hex.at(end - 1) != QLatin1Char('\\')) {
                break;
            }
            hex.truncate(end - 1);
            // Blanks before the first digits go; after those there are none.
            qsizetype start = 0;
            while (start < hex.size() && hex.at(start).isSpace()) {
                ++start;
            }
            hex.remove(0, start);
            // A continuation into nothing is a file cut short, not data.
            if (++index >= lines.size() || lines.at(index).trimmed().isEmpty()) {
                return std::nullopt;
            }
            hex += lines.at(index);
        }
        std::optional<QByteArray> data = HexBytes(hex);
        if (!data) {
            return std::nullopt;
        }
        if (utf16Strings && (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ)) {
            *data = Utf16ToUtf8(*data);
        }
        return TRegValue{type, *data};
    }
    return std::nullopt;
}

QString Escaped(const QString& text) {
    QString result;
    result.reserve(text.size() + 2);
    result += QLatin1Char('"');
    for (QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"')) {
            result += QLatin1Char('\\');
        }
        result += c;
    }
    result += QLatin1Char('"');
    return result;
}

// True when the data reads back unchanged from a quoted string.
bool FitsQuotes(const QByteArray& data) {
    if (data.contains('\0') || data.contains('\n') || data.contains('\r')) {
        return false;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(data);
    return !decoder.hasError() && text.toUtf8() == data;
}

// Hex bytes wrapped as regedit wraps them: a line stays under 80 columns and
// goes on, after ",\", on the next line indented by two blanks.
QString HexText(const QString& head, const QByteArray& data) {
    QString result;
    QString line = head;
    for (qsizetype i = 0; i < data.size(); ++i) {
        QString piece =
            QStringLiteral("%1").arg(static_cast<uchar>(data.at(i)), 2, 16, QLatin1Char('0'));
        if (i + 1 < data.size()) {
            piece += QLatin1Char(',');
        }
        if (line.size() + piece.size() > 77 && i > 0) {
            result += line + QStringLiteral("\\\n");
            line = QStringLiteral("  ");
        }
        line += piece;
    }
    return result + line;
}

QString ValueLine(const THive::TNamedValue& value) {
    const QString name = value.Name.isEmpty() ? QStringLiteral("@") : Escaped(value.Name);
    const TRegValue& v = value.Value;
    if (v.Type == REG_SZ && FitsQuotes(v.Data)) {
        return name + QLatin1Char('=') + Escaped(QString::fromUtf8(v.Data));
    }
    if (v.Type == REG_DWORD && v.Data.size() == 4) {
        const std::uint32_t number = UnpackLittleEndian32(v.Data);
        return name + QStringLiteral("=dword:%1").arg(number, 8, 16, QLatin1Char('0'));
    }
    const QString head = v.Type == REG_BINARY ? QStringLiteral("=hex:")
                                              : QStringLiteral("=hex(%1):").arg(v.Type, 0, 16);
    return HexText(name + head, v.Data);
}
} // namespace

std::optional<THive> ParseHive(const QByteArray& bytes) {
    const std::optional<QString> text = DecodeText(bytes);
    if (!text) {
        return std::nullopt;
    }
    // Views into the text: a file of many short lines makes no string of
    // its own per line.
    // Counted on the way, what the hive will hold at most, so that a file of
    // hundreds of thousands of keys fills its tables without growing them.
    std::vector<QStringView> lines;
    std::size_t keys = 0;
    std::size_t pathCharacters = 0;
    std::size_t values = 0;
    for (QStringView line : QStringTokenizer(*text, QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
        lines.push_back(line);
        const QStringView trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('['))) {
            keys += static_cast<std::size_t>(trimmed.count(QLatin1Char('\\'))) + 1;
            pathCharacters += static_cast<std::size_t>(trimmed.size());
        } else if (!trimmed.isEmpty()) {
            ++values;
        }
    }

    THive hive;
    hive.Reserve(keys, pathCharacters, values);
    std::optional<bool> utf16Strings; // known once the header is read
    QString section;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const QStringView trimmed = lines.at(index).trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';'))) {
            continue;
        }
        if (!utf16Strings) {
            if (trimmed == Regedit4) {
                utf16Strings = false;
            } else if (trimmed == Regedit5) {
                utf16Strings = true;
            } else {
                return std::nullopt;
            }
            continue;
        }
        if (trimmed.startsWith(QLatin1Char('['))) {
            // The key runs to the last "]", so a key name may hold one.
            if (!trimmed.endsWith(QLatin1Char(']'))) {
                return std::nullopt;
            }
            section = trimmed.sliced(1, trimmed.size() - 2).toString();
            // "[-key]" is an import's order to delete, which no export holds.
            if (section.isEmpty() || section.startsWith(QLatin1Char('-')) || !IsKeyPath(section) ||
                HasLineBreak(section)) {
                return std::nullopt;
            }
            hive.CreateKey(section);
            continue;
        }
        if (section.isEmpty()) {
            return std::nullopt;
        }
        TLineReader reader(lines.at(index));
        reader.SkipBlanks();
        QString name;
        if (reader.Peek() == QLatin1Char('@')) {
            reader.Skip();
        } else if (reader.Peek() == QLatin1Char('"')) {
            reader.Skip();
            const std::optional<QString> quoted = reader.Quoted();
            if (!quoted) {
                return std::nullopt;
            }
            name = *quoted;
            if (HasLineBreak(name)) {
                return std::nullopt;
            }
        } else {
            return std::nullopt;
        }
        reader.SkipBlanks();
        if (!reader.Take(QLatin1StringView("="))) {
            return std::nullopt;
        }
        reader.SkipBlanks();
        const std::optional<TRegValue> value = ValueData(reader, lines, index, *utf16Strings);
        if (!value) {
            return std::nullopt;
        }
        hive.SetValue(section, name, *value);
    }
    if (!utf16Strings) {
        return std::nullopt;
    }
    return hive;
}

std::optional<QByteArray> FormatHive(const THive& hive) {
    QString text = Regedit4 + QStringLiteral("\n\n");
    for (const THive::TSection& section : hive.Sections()) {
        if (HasLineBreak(section.Path)) {
            return std::nullopt;
        }
        text += QLatin1Char('[') + section.Path + QStringLiteral("]\n");
        for (const THive::TNamedValue& value : section.Values) {
            if (HasLineBreak(value.Name)) {
                return std::nullopt;
            }
            text += ValueLine(value) + QLatin1Char('\n');
        }
        text += QLatin1Char('\n');
    }
    return text.toUtf8();
}
