// SPDX-License-Identifier: MIT
#include "registry/HiveText.h"

#include "core/LittleEndian.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringTokenizer>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {
const QString Regedit4 = QStringLiteral("REGEDIT4");
const QString Regedit5 = QStringLiteral("Windows Registry Editor Version 5.00");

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

    // The text of a quoted string after its opening quote, as a view into
    // the line or, when it holds escapes, into scratch. Only \\ and \" are
    // escapes, as regedit writes them; a backslash before anything else is
    // kept as it is, which is what a person editing "C:\path" by hand means.
    std::optional<QStringView> Quoted(QString& scratch) {
        // Text without escapes, by far the most, is used where it stands: a
        // string of 10 MB is not copied to be read.
        const QStringView rest = FLine.sliced(FPos);
        const qsizetype quote = rest.indexOf(QLatin1Char('"'));
        if (quote >= 0 && !rest.first(quote).contains(QLatin1Char('\\'))) {
            FPos += quote + 1;
            return rest.first(quote);
        }
        scratch.clear();
        while (!AtEnd()) {
            const QChar c = FLine.at(FPos++);
            if (c == QLatin1Char('"')) {
                return QStringView(scratch);
            }
            if (c == QLatin1Char('\\') && !AtEnd() &&
                (Peek() == QLatin1Char('\\') || Peek() == QLatin1Char('"'))) {
                scratch += FLine.at(FPos++);
            } else {
                scratch += c;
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

// The file's lines one after another, without their line ends. A UTF-8 file
// is decoded a line at a time as it is reached, into one buffer: decoding
// a file of 10 MB at once would take 20 MB more. A line stays valid until
// the next one is taken.
class TLines {
public:
    // The bytes of a UTF-8 file, after any byte order mark.
    explicit TLines(QByteArrayView utf8) : FBytes(utf8) {}
    // A whole text, already decoded.
    explicit TLines(QStringView text) : FText(text), FDecoded(true) {}

    // The next line, or nothing at the end of the file or at a line that is
    // not valid UTF-8 (Bad then says so).
    std::optional<QStringView> Next() {
        QStringView line;
        if (FDecoded) {
            if (FPos > FText.size()) {
                return std::nullopt;
            }
            const qsizetype end = FText.indexOf(QLatin1Char('\n'), FPos);
            line = FText.sliced(FPos, (end < 0 ? FText.size() : end) - FPos);
            FPos = end < 0 ? FText.size() + 1 : end + 1;
        } else {
            if (FPos > FBytes.size()) {
                return std::nullopt;
            }
            const auto* from = FBytes.data() + FPos;
            const auto* newline = static_cast<const char*>(
                std::memchr(from, '\n', std::size_t(FBytes.size() - FPos)));
            const qsizetype length = newline ? newline - from : FBytes.size() - FPos;
            FPos += length + 1;
            FBuffer.resize(length);
            const QChar* end =
                FDecoder.appendToBuffer(FBuffer.data(), QByteArrayView(from, length));
            if (FDecoder.hasError()) {
                FBad = true;
                return std::nullopt;
            }
            line = QStringView(FBuffer.constData(), end - FBuffer.constData());
        }
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
        return line;
    }
    bool Bad() const { return FBad; }

private:
    QByteArrayView FBytes;
    QStringView FText;
    bool FDecoded = false;
    qsizetype FPos = 0;
    QString FBuffer;
    QStringDecoder FDecoder{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
    bool FBad = false;
};

// The file's lines: UTF-16 with its byte order mark is decoded whole into
// text (and checked for surrogates without their partners, which would leave
// a name no UTF-8 file can hold, so that the next write would rename the
// value); anything else is UTF-8, after an optional byte order mark.
std::optional<TLines> LinesOf(const QByteArray& bytes, QString& text) {
    if (bytes.startsWith("\xFF\xFE")) {
        if (bytes.size() % 2 != 0) {
            return std::nullopt;
        }
        text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                  (bytes.size() - 2) / 2);
        if (!QStringView(text).isValidUtf16()) {
            return std::nullopt;
        }
        return TLines(QStringView(text));
    }
    const qsizetype bom = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    return TLines(QByteArrayView(bytes).sliced(bom));
}

// Parses the data after "=" of a value line; may pull continuation lines.
std::optional<TRegValue> ValueData(TLineReader& reader, TLines& lines, bool utf16Strings) {
    if (reader.Peek() == QLatin1Char('"')) {
        reader.Skip();
        QString scratch;
        const std::optional<QStringView> text = reader.Quoted(scratch);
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
        // The hex text continued over lines is taken a line at a time: the
        // bytes before its last comma are converted as each line comes, so
        // that a long value never stands as text of twice its size.
        QByteArray data;
        QString pending = reader.Rest().toString();
        for (;;) {
            qsizetype end = pending.size();
            while (end > 0 && pending.at(end - 1).isSpace()) {
                --end;
            }
            const bool continued = end > 0 && pending.at(end - 1) == QLatin1Char('\\');
            if (continued) {
                pending.truncate(end - 1);
            }
            // Blanks before the first digits go; after those there are none.
            qsizetype start = 0;
            while (start < pending.size() && pending.at(start).isSpace()) {
                ++start;
            }
            pending.remove(0, start);
            if (!continued) {
                break;
            }
            const qsizetype comma = pending.lastIndexOf(QLatin1Char(','));
            if (comma >= 0) {
                const std::optional<QByteArray> done =
                    HexBytes(QStringView(pending).first(comma + 1));
                if (!done) {
                    return std::nullopt;
                }
                data += *done;
                pending.remove(0, comma + 1);
            }
            // A continuation into nothing is a file cut short, not data.
            const std::optional<QStringView> next = lines.Next();
            if (!next || next->trimmed().isEmpty()) {
                return std::nullopt;
            }
            pending += *next;
        }
        const std::optional<QByteArray> rest = HexBytes(pending);
        if (!rest) {
            return std::nullopt;
        }
        data += *rest;
        if (utf16Strings && (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ)) {
            data = Utf16ToUtf8(data);
        }
        return TRegValue{type, data};
    }
    return std::nullopt;
}

// Appends text as UTF-8.
void AppendUtf8(QByteArray& out, QStringView text) {
    QStringEncoder encoder(QStringEncoder::Utf8);
    const qsizetype at = out.size();
    out.resize(at + encoder.requiredSpace(text.size()));
    char* end = encoder.appendToBuffer(out.data() + at, text);
    out.truncate(end - out.constData());
}

// Text in quotes, with \ and " escaped; the same rule holds byte for byte in
// UTF-8, where neither byte is ever part of another character.
template <class Text> void AppendQuoted(QByteArray& out, const Text& text) {
    out += '"';
    for (const auto c : text) {
        if (c == '\\' || c == '"') {
            out += '\\';
        }
        out += c;
    }
    out += '"';
}

// True when the data reads back unchanged from a quoted string.
bool FitsQuotes(QByteArrayView data) {
    return !data.contains('\0') && !data.contains('\n') && !data.contains('\r') &&
           data.isValidUtf8();
}

// Hex bytes wrapped as regedit wraps them: a line stays under 80 columns and
// goes on, after ",\", on the next line indented by two blanks. column is
// where the bytes start, after the name and the type.
void AppendHex(QByteArray& out, qsizetype column, QByteArrayView data) {
    static constexpr char Digits[] = "0123456789abcdef";
    for (qsizetype i = 0; i < data.size(); ++i) {
        const qsizetype piece = i + 1 < data.size() ? 3 : 2;
        if (column + piece > 77 && i > 0) {
            out += "\\\n  ";
            column = 2;
        }
        const auto byte = static_cast<unsigned char>(data[i]);
        out += Digits[byte >> 4];
        out += Digits[byte & 15];
        if (piece == 3) {
            out += ',';
        }
        column += piece;
    }
}

void AppendValue(QByteArray& out, QStringView name, std::uint32_t type, QByteArrayView data) {
    const qsizetype lineStart = out.size();
    if (name.isEmpty()) {
        out += '@';
    } else {
        QByteArray utf8;
        AppendUtf8(utf8, name);
        AppendQuoted(out, utf8);
    }
    if (type == REG_SZ && FitsQuotes(data)) {
        out += '=';
        AppendQuoted(out, data);
    } else if (type == REG_DWORD && data.size() == 4) {
        out += "=dword:";
        out +=
            QByteArray::number(UnpackLittleEndian32(data.toByteArray()), 16).rightJustified(8, '0');
    } else {
        out += type == REG_BINARY ? QByteArray("=hex:")
                                  : "=hex(" + QByteArray::number(type, 16) + "):";
        // Columns count characters, as regedit counts them.
        const qsizetype column = QString::fromUtf8(QByteArrayView(out).sliced(lineStart)).size();
        AppendHex(out, column, data);
    }
    out += '\n';
}
} // namespace

std::optional<THive> ParseHive(const QByteArray& bytes) {
    QString decoded;
    std::optional<TLines> counting = LinesOf(bytes, decoded);
    if (!counting) {
        return std::nullopt;
    }
    // Counted first, what the hive will hold at most, so that a file of
    // hundreds of thousands of keys fills its tables without growing them.
    std::size_t keys = 0;
    std::size_t pathCharacters = 0;
    std::size_t sections = 0;
    std::size_t values = 0;
    std::size_t nameCharacters = 0;
    std::size_t dataBytes = 0;
    while (const std::optional<QStringView> line = counting->Next()) {
        const QStringView trimmed = line->trimmed();
        if (trimmed.startsWith(QLatin1Char('['))) {
            keys += static_cast<std::size_t>(trimmed.count(QLatin1Char('\\'))) + 1;
            pathCharacters += static_cast<std::size_t>(trimmed.size());
            ++sections;
        } else if (!trimmed.isEmpty()) {
            ++values;
            const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
            nameCharacters += static_cast<std::size_t>(equals < 0 ? 0 : equals);
            // Hex takes three characters a byte; other data about one.
            const bool hex =
                trimmed.contains(QLatin1String("=hex")) ||
                !(trimmed.startsWith(QLatin1Char('"')) || trimmed.startsWith(QLatin1Char('@')));
            dataBytes += static_cast<std::size_t>(trimmed.size() - equals) / (hex ? 3 : 1);
        }
    }
    if (counting->Bad()) {
        return std::nullopt;
    }

    std::optional<TLines> lines = LinesOf(bytes, decoded);
    THive hive;
    hive.Reserve(keys, pathCharacters, sections, values, nameCharacters, dataBytes);
    std::optional<bool> utf16Strings; // known once the header is read
    QString section;
    QString nameScratch;
    while (const std::optional<QStringView> line = lines->Next()) {
        const QStringView trimmed = line->trimmed();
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
        TLineReader reader(*line);
        reader.SkipBlanks();
        // The name is a view into the line, unless the value goes on over
        // more lines, which take the line's place.
        QStringView name;
        if (reader.Peek() == QLatin1Char('@')) {
            reader.Skip();
        } else if (reader.Peek() == QLatin1Char('"')) {
            reader.Skip();
            const std::optional<QStringView> quoted = reader.Quoted(nameScratch);
            if (!quoted) {
                return std::nullopt;
            }
            name = *quoted;
            if (name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r'))) {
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
        if (trimmed.endsWith(QLatin1Char('\\')) && name.data() != nameScratch.constData()) {
            nameScratch = name.toString();
            name = nameScratch;
        }
        const std::optional<TRegValue> value = ValueData(reader, *lines, *utf16Strings);
        if (!value) {
            return std::nullopt;
        }
        hive.SetValue(section, name, value->Type, value->Data);
    }
    if (lines->Bad() || !utf16Strings) {
        return std::nullopt;
    }
    return hive;
}

bool FormatHive(const THive& hive, const THiveTextWriter& write) {
    // Written straight as UTF-8 into one buffer, handed on whenever it holds
    // a piece's worth.
    constexpr qsizetype Piece = 64 * 1024;
    QByteArray text;
    text.reserve(2 * Piece);
    const auto handOn = [&text, &write](qsizetype atLeast) {
        if (text.size() < atLeast) {
            return true;
        }
        const bool written = write(text);
        text.clear();
        return written;
    };
    text += Regedit4.toUtf8() + "\n\n";
    for (std::size_t s = 0; s < hive.SectionCount(); ++s) {
        const QString path = hive.SectionPath(s);
        if (HasLineBreak(path)) {
            errno = EINVAL;
            return false;
        }
        text += '[';
        AppendUtf8(text, path);
        text += "]\n";
        bool writable = true;
        bool written = true;
        hive.ForEachValue(s, [&](QStringView name, std::uint32_t type, QByteArrayView data) {
            if (!writable || !written) {
                return;
            }
            if (name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r'))) {
                writable = false;
                return;
            }
            AppendValue(text, name, type, data);
            written = handOn(Piece);
        });
        if (!writable) {
            errno = EINVAL;
            return false;
        }
        text += '\n';
        if (!written || !handOn(Piece)) {
            return false;
        }
    }
    return handOn(0);
}

std::optional<QByteArray> FormatHive(const THive& hive) {
    QByteArray text;
    const bool formatted = FormatHive(hive, [&text](QByteArrayView piece) {
        text += piece;
        return true;
    });
    if (!formatted) {
        return std::nullopt;
    }
    return text;
}
