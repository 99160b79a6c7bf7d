// SPDX-License-Identifier: MIT
#include "registry/HiveText.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {
const QString Regedit4 = QStringLiteral("REGEDIT4");
const QString Regedit5 = QStringLiteral("Windows Registry Editor Version 5.00");

// A key path with an empty segment names no key, and one more than 512
// levels deep cannot be in a Windows registry, whose tree ends there; such a
// path is no export of one, and would make a tree of every level in memory.
bool IsKeyPath(QStringView path) {
    constexpr qsizetype MaxDepth = 512;
    return !path.startsWith(QLatin1Char('\\')) && !path.endsWith(QLatin1Char('\\')) &&
           !path.contains(QLatin1String("\\\\")) && path.count(QLatin1Char('\\')) < MaxDepth;
}

// Key paths and value names cannot carry a line break in any REGEDIT form.
// A lone carriage return can reach one from a file, since lines end at line
// feeds, so the parser refuses such a name rather than read what could never
// be written back.
bool HasLineBreak(QStringView text) {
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

using TExpected = THiveTextFault::TExpected;

// Hex bytes separated by commas, as text taken a piece at a time: a value
// continued over many lines is converted as its lines come, in one pass, and
// never stands as text of twice its size. Blanks may stand around a byte,
// not inside it; one comma may end the list.
class THexBytes {
public:
    explicit THexBytes(QByteArray& out) : FOut(out) {}

    // False at the first character that cannot stand where it does.
    bool Add(QStringView text) {
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            int digit = -1;
            if (u >= u'0' && u <= u'9') {
                digit = u - u'0';
            } else if (u >= u'a' && u <= u'f') {
                digit = u - u'a' + 10;
            } else if (u >= u'A' && u <= u'F') {
                digit = u - u'A' + 10;
            }
            if (digit >= 0) {
                if (FBlankAfterDigits || FDigits == 2) {
                    return false;
                }
                FByte = FByte * 16 + digit;
                ++FDigits;
            } else if (c == QLatin1Char(',')) {
                if (FDigits == 0) {
                    return false;
                }
                TakeByte();
            } else if (c.isSpace()) {
                FBlankAfterDigits = FDigits > 0;
            } else {
                return false;
            }
        }
        return true;
    }
    // The last byte, which no comma ends.
    void Finish() {
        if (FDigits > 0) {
            TakeByte();
        }
    }

private:
    void TakeByte() {
        FOut.append(static_cast<char>(FByte));
        FByte = 0;
        FDigits = 0;
        FBlankAfterDigits = false;
    }

    QByteArray& FOut;
    int FByte = 0;
    int FDigits = 0;
    bool FBlankAfterDigits = false;
};

QByteArray Utf16ToUtf8(const QByteArray& data) {
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(data.constData()), data.size() / 2)
        .toUtf8();
}

// The file's lines one after another, without their line ends, counted. A
// UTF-8 file is decoded a line at a time as it is reached, into one buffer:
// decoding a file of 10 MB at once would take 20 MB more. A line stays valid
// until the next one is taken.
class TLines {
public:
    // The bytes of a UTF-8 file, after any byte order mark.
    explicit TLines(QByteArrayView utf8) : FBytes(utf8) {}
    // A whole text, already decoded; its last line is not text when the
    // file ended inside a character.
    TLines(QStringView text, bool lastLineCut) : FText(text), FDecoded(true), FCut(lastLineCut) {}

    // The next line, or nothing at the end of the file. Bad() then says
    // whether it is text: a line that is not valid UTF-8, or whose UTF-16
    // holds a surrogate without its partner (a name no UTF-8 file can hold,
    // so the next write would rename the value), is not.
    std::optional<QStringView> Next() {
        QStringView line;
        if (FDecoded) {
            if (FPos > FText.size()) {
                return std::nullopt;
            }
            const qsizetype end = FText.indexOf(QLatin1Char('\n'), FPos);
            line = FText.sliced(FPos, (end < 0 ? FText.size() : end) - FPos);
            FPos = end < 0 ? FText.size() + 1 : end + 1;
            FBad = !line.isValidUtf16() || (FCut && end < 0);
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
            FBad = FDecoder.hasError();
            if (FBad) {
                FDecoder.resetState();
            }
            line = QStringView(FBuffer.constData(), end - FBuffer.constData());
        }
        ++FNumber;
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
        return line;
    }
    bool Bad() const { return FBad; }
    // The number of the line taken last, from 1.
    qsizetype Number() const { return FNumber; }
    bool Utf16() const { return FDecoded; }

private:
    QByteArrayView FBytes;
    QStringView FText;
    bool FDecoded = false;
    bool FCut = false;
    qsizetype FPos = 0;
    qsizetype FNumber = 0;
    QString FBuffer;
    QStringDecoder FDecoder{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
    bool FBad = false;
};

// The file's lines: UTF-16 with its byte order mark is decoded whole into
// text; anything else is UTF-8, after an optional byte order mark.
TLines LinesOf(const QByteArray& bytes, QString& text) {
    if (bytes.startsWith("\xFF\xFE")) {
        text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                  (bytes.size() - 2) / 2);
        return TLines(QStringView(text), bytes.size() % 2 != 0);
    }
    const qsizetype bom = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    return TLines(QByteArrayView(bytes).sliced(bom));
}

// Parses the data after "=" of a value line; may pull continuation lines.
// Nothing, with the fault, when it does not parse; a hex value that does not
// leaves no line of its continuation behind, since each is part of it.
std::optional<TRegValue> ValueData(TLineReader& reader, TLines& lines, bool utf16Strings,
                                   THiveTextFault& fault) {
    const auto failed = [&fault, &lines](TExpected expected, qsizetype line = 0) {
        fault = THiveTextFault{line > 0 ? line : lines.Number(), expected};
        return std::nullopt;
    };
    if (reader.Peek() == QLatin1Char('"')) {
        reader.Skip();
        QString scratch;
        const std::optional<QStringView> text = reader.Quoted(scratch);
        if (!text || !reader.Rest().trimmed().isEmpty()) {
            return failed(TExpected::String);
        }
        return TRegValue{REG_SZ, text->toUtf8()};
    }
    if (reader.Take(QLatin1StringView("dword:"))) {
        const QStringView digits = reader.Rest().trimmed();
        if (!IsHexDigits(digits, 8)) {
            return failed(TExpected::Dword);
        }
        return TRegValue{REG_DWORD, DwordData(digits.toUInt(nullptr, 16))};
    }
    if (!reader.Take(QLatin1StringView("hex"))) {
        return failed(TExpected::Data);
    }
    std::uint32_t type = REG_BINARY;
    if (reader.Peek() == QLatin1Char('(')) {
        reader.Skip();
        const QStringView rest = reader.Rest();
        const qsizetype close = rest.indexOf(QLatin1Char(')'));
        if (close < 0 || !IsHexDigits(rest.first(close), 8)) {
            return failed(TExpected::Data);
        }
        type = rest.first(close).toUInt(nullptr, 16);
        for (qsizetype i = 0; i <= close; ++i) {
            reader.Skip();
        }
    }
    if (!reader.Take(QLatin1StringView(":"))) {
        return failed(TExpected::Data);
    }
    QByteArray data;
    THexBytes bytes(data);
    std::optional<THiveTextFault> broken;
    QStringView piece = reader.Rest();
    for (;;) {
        // A line goes on when its last character but blanks is "\".
        qsizetype end = piece.size();
        while (end > 0 && piece.at(end - 1).isSpace()) {
            --end;
        }
        const bool continued = end > 0 && piece.at(end - 1) == QLatin1Char('\\');
        if (continued) {
            piece.truncate(end - 1);
        }
        if (!broken && (lines.Bad() || !bytes.Add(piece))) {
            broken =
                THiveTextFault{lines.Number(), lines.Bad() ? TExpected::Text : TExpected::HexBytes};
        }
        if (!continued) {
            break;
        }
        // A continuation into nothing is a file cut short, not data.
        const qsizetype continuedLine = lines.Number();
        const std::optional<QStringView> next = lines.Next();
        if (!next || next->trimmed().isEmpty()) {
            return failed(broken ? broken->Expected : TExpected::Continuation,
                          broken ? broken->Line : continuedLine);
        }
        piece = *next;
    }
    if (broken) {
        return failed(broken->Expected, broken->Line);
    }
    bytes.Finish();
    if (utf16Strings && (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ)) {
        data = Utf16ToUtf8(data);
    }
    return TRegValue{type, data};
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
        out += QByteArray::number(qFromLittleEndian<std::uint32_t>(data.data()), 16)
                   .rightJustified(8, '0');
    } else {
        out += type == REG_BINARY ? QByteArray("=hex:")
                                  : "=hex(" + QByteArray::number(type, 16) + "):";
        // Columns count characters, as regedit counts them.
        const qsizetype column = QString::fromUtf8(QByteArrayView(out).sliced(lineStart)).size();
        AppendHex(out, column, data);
    }
    out += '\n';
}
// The hive without the values that broken holds with data of their own.
THive Without(const THive& hive, const THive& broken) {
    THive kept;
    for (std::size_t s = 0; s < hive.SectionCount(); ++s) {
        const QString path = hive.SectionPath(s);
        kept.CreateKey(path);
        hive.ForEachValue(s, [&](QStringView name, std::uint32_t type, QByteArrayView data) {
            const std::optional<TRegValue> mark = broken.FindValue(path, name.toString());
            if (!mark || mark->Data.isEmpty()) {
                kept.SetValue(path, name, type, data);
            }
        });
    }
    return kept;
}

// The values of broken that no later line gave again, without data.
THive Lost(const THive& broken) {
    THive lost;
    for (std::size_t s = 0; s < broken.SectionCount(); ++s) {
        const QString path = broken.SectionPath(s);
        broken.ForEachValue(s, [&](QStringView name, std::uint32_t, QByteArrayView data) {
            if (!data.isEmpty()) {
                lost.SetValue(path, name, REG_NONE, {});
            }
        });
    }
    return lost;
}
} // namespace

QString THiveTextFault::ExpectedText() const {
    switch (Expected) {
    case TExpected::Text:
        return QCoreApplication::translate("HiveText", "UTF-8 か UTF-16 の文字");
    case TExpected::Header:
        return QCoreApplication::translate("HiveText", "REGEDIT4 という行");
    case TExpected::Key:
        return QCoreApplication::translate("HiveText", "[ ] で囲んだキーのパス");
    case TExpected::Name:
        return QCoreApplication::translate("HiveText", "\" \" で囲んだ値の名前か @");
    case TExpected::Equals:
        return QCoreApplication::translate("HiveText", "名前の後の =");
    case TExpected::Data:
        return QCoreApplication::translate("HiveText", "\"文字列\"、dword: か hex: で始まるデータ");
    case TExpected::String:
        return QCoreApplication::translate("HiveText", "行の終わりで \" で閉じた文字列");
    case TExpected::Dword:
        return QCoreApplication::translate("HiveText", "dword: の後に 8 桁までの 16 進数");
    case TExpected::HexBytes:
        return QCoreApplication::translate("HiveText",
                                           "コンマで区切った 2 桁までの 16 進数のバイト");
    case TExpected::Continuation:
        return QCoreApplication::translate("HiveText", "行末の \\ の後に続く 16 進数のバイトの行");
    }
    return {};
}

TParsedHive ParseHiveText(const QByteArray& bytes) {
    QString decoded;
    TLines counting = LinesOf(bytes, decoded);
    // Counted first, what the hive will hold at most, so that a file of
    // hundreds of thousands of keys fills its tables without growing them.
    std::size_t keys = 0;
    std::size_t pathCharacters = 0;
    std::size_t sections = 0;
    std::size_t values = 0;
    std::size_t nameCharacters = 0;
    std::size_t dataBytes = 0;
    while (const std::optional<QStringView> line = counting.Next()) {
        const QStringView trimmed = line->trimmed();
        if (trimmed.startsWith(QLatin1Char('['))) {
            keys += static_cast<std::size_t>(trimmed.count(QLatin1Char('\\'))) + 1;
            pathCharacters += static_cast<std::size_t>(trimmed.size());
            ++sections;
        } else if (!trimmed.isEmpty()) {
            // A line that goes on a value's hex data holds no value of its own.
            const bool named =
                trimmed.startsWith(QLatin1Char('"')) || trimmed.startsWith(QLatin1Char('@'));
            values += named ? 1 : 0;
            const qsizetype equals = named ? trimmed.indexOf(QLatin1Char('=')) : -1;
            nameCharacters += static_cast<std::size_t>(equals < 0 ? 0 : equals);
            // Hex takes three characters a byte; other data about one.
            const bool hex = trimmed.contains(QLatin1String("=hex")) || !named;
            dataBytes += static_cast<std::size_t>(trimmed.size() - equals) / (hex ? 3 : 1);
        }
    }

    TLines lines = LinesOf(bytes, decoded);
    TParsedHive parsed;
    THive& hive = parsed.Hive;
    hive.Reserve(keys, pathCharacters, sections, values, nameCharacters, dataBytes);
    // Each broken line is told once, even where two of its parts fail.
    const auto fault = [&parsed](qsizetype line, TExpected expected) {
        if (!parsed.Faults) {
            parsed.Faults.emplace();
        }
        THiveTextFaults& faults = *parsed.Faults;
        if (!faults.Lines.empty() && faults.Lines.back().Line >= line) {
            return;
        }
        ++faults.Count;
        if (faults.Lines.size() < THiveTextFaults::MaxLines) {
            faults.Lines.push_back(THiveTextFault{line, expected});
        }
    };
    // The values whose last line did not parse, as values of their own
    // (with data) and those a later line set again (without).
    THive broken;
    bool anyBroken = false;
    bool header = false;
    bool utf16Strings = lines.Utf16();
    // The key of the lines that follow; empty before the first key line and
    // after one that does not parse, whose values are then left out.
    QString section;
    bool sectionBroken = false;
    QString nameScratch;
    while (const std::optional<QStringView> line = lines.Next()) {
        const QStringView trimmed = line->trimmed();
        const bool badText = lines.Bad();
        const qsizetype number = lines.Number();
        if (trimmed.isEmpty() || (trimmed.startsWith(QLatin1Char(';')) && !badText)) {
            if (badText) {
                fault(number, TExpected::Text);
            }
            continue;
        }
        if (!header) {
            // A file without its header is read all the same, as the kind of
            // file its encoding makes it.
            header = true;
            if (trimmed == Regedit4 || trimmed == Regedit5) {
                utf16Strings = trimmed == Regedit5;
                continue;
            }
            fault(number, badText ? TExpected::Text : TExpected::Header);
        }
        if (trimmed.startsWith(QLatin1Char('['))) {
            section.clear();
            sectionBroken = true;
            // The key runs to the last "]", so a key name may hold one.
            if (badText || !trimmed.endsWith(QLatin1Char(']'))) {
                fault(number, badText ? TExpected::Text : TExpected::Key);
                continue;
            }
            const QStringView path = trimmed.sliced(1, trimmed.size() - 2);
            // "[-key]" is an import's order to delete, which no export holds.
            if (path.isEmpty() || path.startsWith(QLatin1Char('-')) || !IsKeyPath(path) ||
                HasLineBreak(path)) {
                fault(number, TExpected::Key);
                continue;
            }
            section = path.toString();
            sectionBroken = false;
            hive.CreateKey(section);
            continue;
        }
        if (section.isEmpty()) {
            // Under a key line that did not parse the fault is that line's.
            if (!sectionBroken) {
                fault(number, badText ? TExpected::Text : TExpected::Key);
            }
            continue;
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
            if (!quoted || HasLineBreak(*quoted)) {
                fault(number, badText ? TExpected::Text : TExpected::Name);
                continue;
            }
            name = *quoted;
        } else {
            fault(number, badText ? TExpected::Text : TExpected::Name);
            continue;
        }
        reader.SkipBlanks();
        if (!reader.Take(QLatin1StringView("="))) {
            fault(number, badText ? TExpected::Text : TExpected::Equals);
            continue;
        }
        reader.SkipBlanks();
        if (trimmed.endsWith(QLatin1Char('\\')) && name.data() != nameScratch.constData()) {
            nameScratch = name.toString();
            name = nameScratch;
        }
        THiveTextFault dataFault;
        const std::optional<TRegValue> value = ValueData(reader, lines, utf16Strings, dataFault);
        if (!value || badText) {
            // The file meant to give this value data of its own, so what an
            // earlier line gave it does not stand.
            fault(badText ? number : dataFault.Line,
                  badText ? TExpected::Text : dataFault.Expected);
            broken.SetValue(section, name, REG_NONE, "broken");
            anyBroken = true;
            continue;
        }
        hive.SetValue(section, name, value->Type, value->Data);
        if (anyBroken && broken.FindValue(section, name.toString())) {
            broken.SetValue(section, name, REG_NONE, {});
        }
    }
    // An empty file, as some file systems leave one cut short by a crash,
    // holds nothing to lose and nothing to mend: it is an empty hive.
    if (!header && !bytes.isEmpty()) {
        fault(1, TExpected::Header);
    }
    if (anyBroken) {
        parsed.Hive = Without(hive, broken);
        parsed.Faults->Lost = Lost(broken);
    }
    return parsed;
}

std::optional<THive> ParseHive(const QByteArray& bytes) {
    TParsedHive parsed = ParseHiveText(bytes);
    if (parsed.Faults) {
        return std::nullopt;
    }
    return std::move(parsed.Hive);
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
