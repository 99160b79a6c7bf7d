#include "registry/HiveText.h"

#include "core/LittleEndian.h"

#include <QStringDecoder>
#include <QStringList>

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

// A cursor over one logical line of the file.
class TLineReader {
public:
    explicit TLineReader(QString line) : FLine(std::move(line)) {}

    bool AtEnd() const { return FPos >= FLine.size(); }
    QChar Peek() const { return AtEnd() ? QChar() : FLine.at(FPos); }
    void Skip() { ++FPos; }
    void SkipBlanks() {
        while (!AtEnd() && (Peek() == QLatin1Char(' ') || Peek() == QLatin1Char('\t'))) {
            ++FPos;
        }
    }
    bool Take(QLatin1StringView word) {
        if (QStringView(FLine).mid(FPos).startsWith(word, Qt::CaseInsensitive)) {
            FPos += word.size();
            return true;
        }
        return false;
    }
    QString Rest() const { return FLine.mid(FPos); }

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
    QString FLine;
    qsizetype FPos = 0;
};

bool IsHexDigits(const QString& text, int maxDigits) {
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

std::optional<QByteArray> HexBytes(const QString& text) {
    QByteArray bytes;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return bytes;
    }
    QStringList parts = trimmed.split(QLatin1Char(','));
    // Regedit ends a continued line with a comma; tolerate one at the very end.
    if (parts.size() > 1 && parts.last().trimmed().isEmpty()) {
        parts.removeLast();
    }
    for (const QString& part : parts) {
        const QString digits = part.trimmed();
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
std::optional<TRegValue> ValueData(TLineReader& reader, const QStringList& lines, qsizetype& index,
                                   bool utf16Strings) {
    if (reader.Peek() == QLatin1Char('"')) {
        reader.Skip();
        const std::optional<QString> text = reader.Quoted();
        if (!text || !reader.Rest().trimmed().isEmpty()) {
            return std::nullopt;
        }
        return TRegValue{REG_SZ, text->toUtf8()};
    }
    if (reader.Take(QLatin1StringView("dword:"))) {
        const QString digits = reader.Rest().trimmed();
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
        QString hex = reader.Rest();
        while (hex.trimmed().endsWith(QLatin1Char('\\'))) {
            hex = hex.trimmed();
            hex.chop(1);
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

bool HasLineBreak(const QString& text) {
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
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
    const std::optional<QString> text = Decode(bytes);
    if (!text) {
        return std::nullopt;
    }
    QStringList lines = text->split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
    }

    THive hive;
    std::optional<bool> utf16Strings; // known once the header is read
    QString section;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QString trimmed = lines.at(index).trimmed();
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
            section = trimmed.mid(1, trimmed.size() - 2);
            // "[-key]" is an import's order to delete, which no export holds.
            if (section.isEmpty() || section.startsWith(QLatin1Char('-')) ||
                section.split(QLatin1Char('\\')).contains(QString())) {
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
