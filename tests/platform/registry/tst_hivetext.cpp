// SPDX-License-Identifier: MIT
#include "registry/HiveText.h"
#include "support/Watchdog.h"

#include <QtTest>

namespace {
using E = THiveTextFault::TExpected;

// A THive is addressed by the full path with its root, unlike a registry object, which starts
// below HKEY_CURRENT_USER.
const QString Key = QStringLiteral("HKEY_CURRENT_USER\\Software\\qel\\RIREzura");

// A value as "<type> <hex data>", or "absent".
QString Describe(const THive& hive, const QString& key, const QString& name) {
    // Type and bytes go into one string so that a failed row shows both. A dword of 0x64 reads "4
    // 64000000": type 4, then the four bytes with the lowest first.
    std::optional<TRegValue> value = hive.FindValue(key, name);
    if (!value) {
        return QStringLiteral("absent");
    }
    return QStringLiteral("%1 %2").arg(value->Type).arg(QString::fromLatin1(value->Data.toHex()));
}

// The same description for the expected side of a row.
QString Typed(uint type, const QByteArray& data) {
    return QStringLiteral("%1 %2").arg(type).arg(QString::fromLatin1(data.toHex()));
}

// The mark FF FE announces little-endian units. The units are copied as they lie in memory, so
// this fits a little-endian machine; the size counts units of two bytes, and a character beyond
// the basic plane has two of them.
QByteArray Utf16WithBom(const QString& text) {
    QByteArray bytes("\xFF\xFE");
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return bytes;
}
} // namespace

// Checks the hive text format on bytes in memory, with no file involved. The tests go in three
// directions: text into a hive, a hive into text, and there and back again. Reading has two
// entries: ParseHive gives a hive just when the whole text parses, while ParseHiveText gives what
// could be read together with its faults. The row tables carry the rules of the format, so a
// change to the parser or the writer shows up as a named row.
class TestHiveText : public QObject {
    Q_OBJECT

private slots:
    // The forms regedit and people produce; each row names one value that
    // must come out of the text.
    void readsWhatRegeditWrites_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        const QByteArray head = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\qel\\RIREzura]\n";
        QTest::newRow("dword") << head + "\"A\"=dword:00000064\n"
                               << "A"
                               << "4 64000000";
        // Missing digits count as leading zeros: FfFe is 0000fffe, stored lowest byte first as fe
        // ff 00 00.
        QTest::newRow("dword, upper-case digits, fewer of them") << head + "\"A\"=dword:FfFe\n"
                                                                 << "A"
                                                                 << "4 feff0000";
        // The bytes are the text alone; no terminating zero is stored for a quoted string.
        QTest::newRow("string") << head + "\"A\"=\"none\"\n"
                                << "A"
                                << "1 6e6f6e65";
        QTest::newRow("string with escapes") << head + "\"A\"=\"C:\\\\x\\\"y\\\"\"\n"
                                             << "A" << Typed(REG_SZ, "C:\\x\"y\"");
        // A backslash escapes just a backslash or a quote. Before the d it stands for itself, so a
        // path typed by hand without doubling survives.
        QTest::newRow("string with a lone backslash kept as typed")
            << head + "\"A\"=\"C:\\dir\"\n"
            << "A" << Typed(REG_SZ, "C:\\dir");
        QTest::newRow("escaped name") << head + "\"a\\\"b\\\\c\"=dword:1\n"
                                      << "a\"b\\c"
                                      << "4 01000000";
        QTest::newRow("UTF-8 text")
            << head + "\"名前\"=\"ＭＳ Ｐゴシック\"\n"
            << "名前" << Typed(REG_SZ, QStringLiteral("ＭＳ Ｐゴシック").toUtf8());
        QTest::newRow("binary") << head + "\"A\"=hex:01,02,0a,FF\n"
                                << "A"
                                << "3 01020aff";
        // The expected text ends in a blank because Describe puts one between the type and data
        // that is empty here.
        QTest::newRow("binary, empty") << head + "\"A\"=hex:\n"
                                       << "A"
                                       << "3 ";
        // A backslash after the comma carries the value on to the next line, whose leading blanks
        // are skipped.
        QTest::newRow("binary continued over lines")
            << head + "\"A\"=hex:01,02,\\\n  03,04,\\\n  05\n"
            << "A"
            << "3 0102030405";
        // The type in parentheses is hexadecimal, so b comes out as 11.
        QTest::newRow("typed raw data") << head + "\"A\"=hex(b):01,00,00,00,00,00,00,00\n"
                                        << "A"
                                        << "11 0100000000000000";
        // The sign @ stands for the value whose name is empty.
        QTest::newRow("default value") << head + "@=\"x\"\n"
                                       << ""
                                       << "1 78";
        QTest::newRow("blanks around the equals sign") << head + "\"A\" = dword:2\n"
                                                       << "A"
                                                       << "4 02000000";
        // Looks up B, which follows a continued value: a carriage return after the backslash must
        // not keep the continuation from being seen.
        QTest::newRow("CRLF line ends")
            << QByteArray("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\qel\\RIREzura]\r\n"
                          "\"A\"=hex:01,\\\r\n  02\r\n\"B\"=\"b\"\r\n")
            << "B"
            << "1 62";
        // Comments may stand before the header and may be indented.
        QTest::newRow("comments and blank lines")
            << QByteArray("; saved by hand\nREGEDIT4\n\n\n; settings\n"
                          "[HKEY_CURRENT_USER\\Software\\qel\\RIREzura]\n  ; here\n\"A\"=dword:3\n")
            << "A"
            << "4 03000000";
        QTest::newRow("byte order mark") << "\xEF\xBB\xBF" + head + "\"A\"=dword:4\n"
                                         << "A"
                                         << "4 04000000";
        QTest::newRow("no newline at the end") << head + "\"A\"=dword:5"
                                               << "A"
                                               << "4 05000000";
        // Keys are matched without regard to case, and the second section adds to the first: A is
        // still there after B has been read.
        QTest::newRow("section given twice")
            << head +
                   "\"A\"=dword:1\n\n[HKEY_CURRENT_USER\\SOFTWARE\\qel\\RIREzura]\n\"B\"=dword:2\n"
            << "A"
            << "4 01000000";
        // Value names ignore case as well, so "a" replaces "A".
        QTest::newRow("value given twice, the last counts")
            << head + "\"A\"=dword:1\n\"a\"=dword:2\n"
            << "A"
            << "4 02000000";
        // A section without values still makes its key, which the test checks in each row.
        QTest::newRow("a key with no values") << head << "A"
                                              << "absent";
        QTest::newRow("version 5 header")
            << QByteArray("Windows Registry Editor Version 5.00\n\n"
                          "[HKEY_CURRENT_USER\\Software\\qel\\RIREzura]\n\"A\"=dword:6\n")
            << "A"
            << "4 06000000";
        // Version 5 files are UTF-16 and so are the strings in their hex forms.
        QTest::newRow("version 5 in UTF-16, expandable string")
            << Utf16WithBom(QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n"
                                           "[HKEY_CURRENT_USER\\Software\\qel\\RIREzura]\r\n"
                                           "\"A\"=hex(2):25,00,41,00,25,00,00,00\r\n"))
            << "A"
            << "2 25412500";
    }
    void readsWhatRegeditWrites() {
        QFETCH(QByteArray, text);
        QFETCH(QString, name);
        QFETCH(QString, value);
        const std::optional<THive> hive = ParseHive(text);
        QVERIFY(hive);
        // Told apart from a missing value, as Describe would say "absent" for either.
        QVERIFY(hive->KeyExists(Key));
        QCOMPARE(Describe(*hive, Key, name), value);
    }

    // Text that does not parse yields no whole hive; the first line that
    // does not parse is told by its number and what was expected there.
    void faultNamesItsLine_data() {
        // The expected kind travels as an int, and is compared as one, so that a plain column can
        // hold it.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("expected");
        const QByteArray head = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n";
        const int header = int(E::Header);
        const int key = int(E::Key);
        const int name = int(E::Name);
        const int hex = int(E::HexBytes);
        QTest::newRow("only a blank line") << QByteArray("\n") << 1 << header;
        QTest::newRow("no header")
            << QByteArray("[HKEY_CURRENT_USER\\Software]\n\"A\"=dword:1\n") << 1 << header;
        QTest::newRow("another header") << QByteArray("\n; note\nREGEDIT5\n") << 3 << header;
        QTest::newRow("value before any key")
            << QByteArray("REGEDIT4\n\"A\"=dword:1\n") << 2 << key;
        QTest::newRow("unclosed key")
            << QByteArray("REGEDIT4\n[HKEY_CURRENT_USER\\Software\n") << 2 << key;
        QTest::newRow("empty key") << QByteArray("REGEDIT4\n[]\n") << 2 << key;
        QTest::newRow("empty key segment")
            << QByteArray("REGEDIT4\n[HKEY_CURRENT_USER\\\\x]\n") << 2 << key;
        // The root and 512 names below it, which is one level too many if the root is counted.
        QTest::newRow("key deeper than a registry's 512 levels")
            << "REGEDIT4\n[HKEY_CURRENT_USER" + QByteArray("\\k").repeated(512) + "]\n"
            << 2 << key;
        // In a file for regedit a minus sign orders a deletion. A hive is a state and not a list
        // of changes, so both this form and the one for values are faults.
        QTest::newRow("key deletion")
            << QByteArray("REGEDIT4\n[-HKEY_CURRENT_USER\\Software]\n") << 2 << key;
        QTest::newRow("value deletion") << head + "\"A\"=-\n" << 4 << int(E::Data);
        QTest::newRow("unterminated name") << head + "\"A=dword:1\n" << 4 << name;
        QTest::newRow("unterminated string") << head + "\"A\"=\"abc\n" << 4 << int(E::String);
        QTest::newRow("text after a string") << head + "\"A\"=\"abc\" x\n" << 4 << int(E::String);
        QTest::newRow("bare name") << head + "A=dword:1\n" << 4 << name;
        QTest::newRow("no equals sign") << head + "\"A\" dword:1\n" << 4 << int(E::Equals);
        // The limit is on the digits, not on the number: the value would fit, but nine digits are
        // refused.
        QTest::newRow("dword, nine digits") << head + "\"A\"=dword:000000001\n"
                                            << 4 << int(E::Dword);
        QTest::newRow("dword, not hex") << head + "\"A\"=dword:12g4\n" << 4 << int(E::Dword);
        QTest::newRow("dword, empty") << head + "\"A\"=dword:\n" << 4 << int(E::Dword);
        QTest::newRow("hex, bad byte") << head + "\"A\"=hex:01,1g\n" << 4 << hex;
        // Each byte is one or two digits between commas; digits are not split into pairs.
        QTest::newRow("hex, three digits") << head + "\"A\"=hex:001\n" << 4 << hex;
        QTest::newRow("hex, empty byte") << head + "\"A\"=hex:01,,02\n" << 4 << hex;
        QTest::newRow("hex, a lone comma") << head + "\"A\"=hex:,\n" << 4 << hex;
        QTest::newRow("hex, blank inside a byte") << head + "\"A\"=hex:0 1\n" << 4 << hex;
        QTest::newRow("hex, bad type") << head + "\"A\"=hex(z):01\n" << 4 << int(E::Data);
        // The fault goes to the line with the backslash, because the line it promises does not
        // exist.
        QTest::newRow("hex, continued past the end") << head + "\"A\"=hex:01,\\\n"
                                                     << 4 << int(E::Continuation);
        QTest::newRow("hex, continued into a blank line")
            << head + "\"A\"=hex:01,\\\n  02,\\\n\n\"B\"=dword:1\n"
            << 5 << int(E::Continuation);
        // Joined, the lines read 02 and 03 with no comma between them. That shows at the 03, so
        // here the later line, number 6, is told.
        QTest::newRow("hex, no comma before the next line")
            << head + "\"A\"=hex:01,\\\n  02\\\n  03\n"
            << 6 << hex;
        QTest::newRow("unknown data form") << head + "\"A\"=qword:1\n" << 4 << int(E::Data);
        QTest::newRow("invalid UTF-8") << head + "\"A\"=\"\xFF\xFE\x41\"\n" << 4 << int(E::Text);
        // The encoding is checked in each line, even where the content would be ignored.
        QTest::newRow("invalid UTF-8 in a comment") << head + "; \xFF\n" << 4 << int(E::Text);
        // The explicit length keeps the leading zero byte: three bytes and the eight of REGEDIT4.
        QTest::newRow("binary junk") << QByteArray("\x00\x01\x02REGEDIT4", 11) << 1 << header;
        // Names that no file could carry back: read as they are, they could
        // never be written again.
        QTest::newRow("carriage return inside a value name") << head + "\"A\rB\"=dword:1\n"
                                                             << 4 << name;
        QTest::newRow("carriage return inside a key")
            << QByteArray("REGEDIT4\n[HKEY_CURRENT_USER\\A\rB]\n") << 2 << key;
        const QString head5 = QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n"
                                             "[HKEY_CURRENT_USER\\Software]\r\n");
        QTest::newRow("UTF-16, high surrogate alone in a value name")
            << Utf16WithBom(head5 + QStringLiteral("\"A") + QChar(0xD800) +
                            QStringLiteral("\"=dword:00000001\r\n"))
            << 4 << int(E::Text);
        QTest::newRow("UTF-16, low surrogate alone in a key")
            << Utf16WithBom(head5 + QStringLiteral("[HKEY_CURRENT_USER\\") + QChar(0xDC00) +
                            QStringLiteral("]\r\n"))
            << 4 << int(E::Text);
        QTest::newRow("UTF-16, cut inside its last character")
            << Utf16WithBom(head5 + QStringLiteral("\"A\"=dword:1\r\n")) + 'x' << 5 << int(E::Text);
        // The bytes ED A0 80 would spell U+D800, a surrogate, which UTF-8 does not allow. It is
        // the 8-bit twin of the lone surrogates above.
        QTest::newRow("UTF-8, an encoded surrogate in a value name")
            << head + "\"A\xED\xA0\x80\"=dword:1\n"
            << 4 << int(E::Text);
    }
    void faultNamesItsLine() {
        QFETCH(QByteArray, text);
        QFETCH(int, line);
        QFETCH(int, expected);
        // The strict entry must refuse each text for which the tolerant one reports a fault.
        QVERIFY(!ParseHive(text));
        const TParsedHive parsed = ParseHiveText(text);
        QVERIFY(parsed.Fault());
        QCOMPARE(parsed.Fault()->Line, line);
        QCOMPARE(int(parsed.Fault()->Expected), expected);
    }

    // An empty file, as a crash may leave one, is an empty hive.
    void emptyFileIsAnEmptyHive() {
        const TParsedHive parsed = ParseHiveText(QByteArray());
        QVERIFY(!parsed.Faults);
        QVERIFY(parsed.Hive.IsEmpty());
    }

    // Every line that does not parse is told, once, in the file's order;
    // the values such lines meant to give, and that no later line gave
    // again, are told as lost.
    void everyBrokenLineIsTold() {
        const QByteArray text = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\qel\\RIREzura]\n"
                                "\"A\"=dword:1g\n\"B\"=dword:2\n\"C\"=\"c\n\"B\"=dword:\n"
                                "\"B\"=dword:3\n\"D\"=hex:zz,\\\n  01\n";
        const TParsedHive parsed = ParseHiveText(text);
        QVERIFY(parsed.Faults);
        QStringList lines;
        for (const THiveTextFault& fault : parsed.Faults->Lines) {
            lines << QString::number(fault.Line) + QLatin1Char(':') +
                         QString::number(int(fault.Expected));
        }
        QCOMPARE(lines, QStringList({"4:" + QString::number(int(E::Dword)),
                                     "6:" + QString::number(int(E::String)),
                                     "7:" + QString::number(int(E::Dword)),
                                     "9:" + QString::number(int(E::HexBytes))}));
        QCOMPARE(parsed.Faults->Count, 4);
        QCOMPARE(parsed.Fault()->Line, 4);
        QStringList lost;
        for (const char* name : {"A", "B", "C", "D"}) {
            if (parsed.Faults->Lost.FindValue(Key, QString::fromLatin1(name))) {
                lost << QString::fromLatin1(name);
            }
        }
        QCOMPARE(lost, QStringList({"A", "C", "D"}));
        QVERIFY(parsed.Hive.FindValue(Key, QStringLiteral("B")));
    }

    // A file of garbage keeps the first broken lines and counts the rest.
    void brokenLinesAreCountedPastTheFirst() {
        const QByteArray text =
            "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n" + QByteArray("x\n").repeated(1000);
        const TParsedHive parsed = ParseHiveText(text);
        QVERIFY(parsed.Faults);
        QCOMPARE(parsed.Faults->Count, 1000);
        QCOMPARE(parsed.Faults->Lines.size(), THiveTextFaults::MaxLines);
        QCOMPARE(parsed.Faults->Lines.back().Line, qsizetype(3 + THiveTextFaults::MaxLines));
    }

    // A line that does not parse leaves out what it would have held and no
    // more: the hive holds every value of the lines that parse.
    void keepsWhatTheOtherLinesHold_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("values"); // A, B and C, "-" for absent
        const QByteArray head = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\qel\\RIREzura]\n";
        QTest::newRow("a broken value between two")
            << head + "\"A\"=dword:1\n\"B\"=dword:xyz\n\"C\"=\"c\"\n"
            << 5 << "A=1 B=- C=c";
        QTest::newRow("a broken line takes the value an earlier line gave")
            << head + "\"A\"=dword:1\n\"B\"=dword:2\n\"a\"=dword:\n"
            << 6 << "A=- B=2 C=-";
        QTest::newRow("a later line gives it again")
            << head + "\"A\"=dword:1\n\"A\"=dword:\n\"A\"=dword:3\n"
            << 5 << "A=3 B=- C=-";
        // Without a closing quote there is no name to tell which value was meant, so no other
        // value is dropped for it.
        QTest::newRow("a broken name leaves the others")
            << head + "\"A\"=dword:1\n\"B=dword:2\n\"C\"=\"c\"\n"
            << 5 << "A=1 B=- C=c";
        QTest::newRow("invalid UTF-8 in one value")
            << head + "\"A\"=dword:1\n\"B\"=\"\xFF\"\n\"C\"=\"c\"\n"
            << 5 << "A=1 B=- C=c";
        // The zero bytes contain no line break, so all 16 are one broken line, number 6, and cost
        // nothing before them.
        QTest::newRow("a tail of zero bytes")
            << head + "\"A\"=dword:1\n\"C\"=\"c\"\n" + QByteArray(16, '\0') << 6 << "A=1 B=- C=c";
        // The first line is told as a missing header but is still read as a key, otherwise A would
        // have no place to go.
        QTest::newRow("no header")
            << QByteArray("[HKEY_CURRENT_USER\\Software\\qel\\RIREzura]\n\"A\"=dword:1\n") << 1
            << "A=1 B=- C=-";
        // With its key unreadable, A belongs nowhere; putting it under some other key would be
        // worse than leaving it out. Reading picks up again at the good section line.
        QTest::newRow("a broken key leaves out its values up to the next key")
            << QByteArray("REGEDIT4\n[HKEY_CURRENT_USER\\Software\\qel\\RIREzura\n\"A\"=dword:1\n"
                          "[HKEY_CURRENT_USER\\Software\\qel\\RIREzura]\n\"B\"=dword:2\n")
            << 2 << "A=- B=2 C=-";
        QTest::newRow("a value before any key")
            << QByteArray("REGEDIT4\n\"A\"=dword:1\n[HKEY_CURRENT_USER\\Software\\qel\\RIREzura]\n"
                          "\"B\"=dword:2\n")
            << 2 << "A=- B=2 C=-";
        // Each line that goes on is part of the value, whatever it looks like.
        QTest::newRow("a broken hex value takes its continuation lines with it")
            << head + "\"A\"=hex:01,zz,\\\n\"B\"=dword:2\n\"C\"=\"c\"\n"
            << 4 << "A=- B=- C=c";
        // The blank line ends the value, so B after it is a line of its own and is kept, unlike in
        // the row above.
        QTest::newRow("hex continued into a blank line")
            << head + "\"A\"=hex:01,\\\n\n\"B\"=dword:2\n"
            << 4 << "A=- B=2 C=-";
        QTest::newRow("the first fault is told") << head + "\"A\"=dword:1\n\"B\"=\n\"C\"=\"c\n"
                                                 << 5 << "A=1 B=- C=-";
    }
    void keepsWhatTheOtherLinesHold() {
        QFETCH(QByteArray, text);
        QFETCH(int, line);
        QFETCH(QString, values);
        const TParsedHive parsed = ParseHiveText(text);
        QVERIFY(parsed.Fault());
        QCOMPARE(parsed.Fault()->Line, line);
        QStringList found;
        for (const QString& name :
             {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) {
            // Shows a dword by its first byte alone, which is the lowest one. That is enough
            // because the numbers in the table are small, such as 2 stored as 02 00 00 00.
            const std::optional<TRegValue> value = parsed.Hive.FindValue(Key, name);
            found << name + QLatin1Char('=') +
                         (!value                     ? QStringLiteral("-")
                          : value->Type == REG_DWORD ? QString::number(value->Data.at(0))
                                                     : QString::fromUtf8(value->Data));
        }
        QCOMPARE(found.join(QLatin1Char(' ')), values);
        // What is left writes back and reads back whole.
        const std::optional<QByteArray> written = FormatHive(parsed.Hive);
        QVERIFY(written);
        // The strict parser reads it back, so nothing of the broken lines may have slipped into
        // the hive.
        const std::optional<THive> back = ParseHive(*written);
        QVERIFY(back);
        QVERIFY(*back == parsed.Hive);
    }

    // Every shape of file takes time in proportion to its length. A hex value
    // continued over 300,000 lines is read in a blink; read in time that
    // grows with the square of its lines it took more than a minute, and the
    // watchdog ends the test.
    void longContinuedHexIsReadInLinearTime_data() {
        QTest::addColumn<QByteArray>("piece");
        QTest::addColumn<bool>("parses");
        // Each piece adds a comma, a continuation and one more byte, so the value ends with
        // 300,001 bytes counting the first 00.
        QTest::newRow("with commas") << QByteArray(",\\\n  00") << true;
        // Without commas the bytes run together and the value is broken, but all its lines still
        // have to be passed over, and that must not take longer.
        QTest::newRow("without commas") << QByteArray("\\\n  00") << false;
    }
    void longContinuedHexIsReadInLinearTime() {
        QFETCH(QByteArray, piece);
        QFETCH(bool, parses);
        constexpr int Lines = 300000;
        const QByteArray text = "REGEDIT4\n\n[" + Key.toUtf8() + "]\n\"A\"=hex:00" +
                                piece.repeated(Lines) + "\n\"B\"=dword:1\n";
        // Made before the parse and alive until the function ends, so it covers the parse and the
        // lookups after it.
        const TWatchdog watchdog(20, "a hex value continued over 300,000 lines");
        const TParsedHive parsed = ParseHiveText(text);
        QCOMPARE(!parsed.Faults, parses);
        const std::optional<TRegValue> value = parsed.Hive.FindValue(Key, QStringLiteral("A"));
        // The -1 stands for a value that is absent, which keeps it apart from one that is there
        // with no bytes.
        QCOMPARE(value ? value->Data.size() : -1, parses ? Lines + 1 : -1);
        // B comes after the long value, so finding it shows that the end of the value was
        // recognised, broken or not.
        QVERIFY(parsed.Hive.FindValue(Key, QStringLiteral("B")));
    }

    // The exact line written for each type.
    void writesEachType_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<uint>("type");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("line");
        // The bytes are stored lowest first but written as a number: 64 00 00 00 becomes 00000064.
        QTest::newRow("dword") << "FMain->Left" << uint(REG_DWORD)
                               << QByteArray::fromHex("64000000")
                               << QByteArray("\"FMain->Left\"=dword:00000064");
        // The bytes ec ff ff ff are ffffffec, which is -20 as a signed number.
        QTest::newRow("negative dword")
            << "FMain->Top" << uint(REG_DWORD) << QByteArray::fromHex("ecffffff")
            << QByteArray("\"FMain->Top\"=dword:ffffffec");
        QTest::newRow("string") << "SkinFileName" << uint(REG_SZ) << QByteArray("none")
                                << QByteArray("\"SkinFileName\"=\"none\"");
        // Name and data are escaped by the same rule: the name a\"b is written a\\\"b.
        QTest::newRow("string with backslashes and quotes")
            << "a\\\"b" << uint(REG_SZ) << QByteArray("C:\\skins\\\"x\".bmp")
            << QByteArray("\"a\\\\\\\"b\"=\"C:\\\\skins\\\\\\\"x\\\".bmp\"");
        QTest::newRow("Japanese string")
            << "名前" << uint(REG_SZ) << QStringLiteral("ゴシック").toUtf8()
            << QStringLiteral("\"名前\"=\"ゴシック\"").toUtf8();
        QTest::newRow("empty string")
            << "E" << uint(REG_SZ) << QByteArray() << QByteArray("\"E\"=\"\"");
        QTest::newRow("string with a line break")
            << "S" << uint(REG_SZ) << QByteArray("a\nb") << QByteArray("\"S\"=hex(1):61,0a,62");
        // A zero byte cannot stand inside quotes, so the string goes out as raw bytes. The length
        // 3 keeps it from being cut at the zero here.
        QTest::newRow("string with a zero byte")
            << "S" << uint(REG_SZ) << QByteArray("a\0b", 3) << QByteArray("\"S\"=hex(1):61,00,62");
        QTest::newRow("binary") << "Data" << uint(REG_BINARY) << QByteArray::fromHex("01020304")
                                << QByteArray("\"Data\"=hex:01,02,03,04");
        QTest::newRow("empty binary")
            << "Data" << uint(REG_BINARY) << QByteArray() << QByteArray("\"Data\"=hex:");
        // Quotes are for plain strings; an expandable one is written as type 2 with its bytes as
        // they are, including the zero the data holds.
        QTest::newRow("expandable string") << "X" << uint(REG_EXPAND_SZ) << QByteArray("%A%\0", 4)
                                           << QByteArray("\"X\"=hex(2):25,41,25,00");
        // The dword form has room for exactly four bytes. Five bytes would lose one, so type 4 is
        // written as raw data instead.
        QTest::newRow("dword of another length")
            << "D" << uint(REG_DWORD) << QByteArray::fromHex("0102030405")
            << QByteArray("\"D\"=hex(4):01,02,03,04,05");
        QTest::newRow("type of its own")
            << "Q" << uint(0x0b) << QByteArray::fromHex("ff") << QByteArray("\"Q\"=hex(b):ff");
        QTest::newRow("default value")
            << "" << uint(REG_SZ) << QByteArray("d") << QByteArray("@=\"d\"");
    }
    void writesEachType() {
        QFETCH(QString, name);
        QFETCH(uint, type);
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, line);
        THive hive;
        // Setting a value in an empty hive makes its key as well; the section line in the text
        // below comes from that.
        hive.SetValue(Key, name, TRegValue{type, data});
        const std::optional<QByteArray> text = FormatHive(hive);
        QVERIFY(text);
        QCOMPARE(*text, "REGEDIT4\n\n[" + Key.toUtf8() + "]\n" + line + "\n\n");
        // And it reads back as it was.
        const std::optional<THive> back = ParseHive(*text);
        QVERIFY(back);
        QCOMPARE(Describe(*back, Key, name), Typed(type, data));
    }

    // Long data is wrapped as regedit wraps it, under 80 columns, and reads
    // back whole.
    void wrapsLongHexData() {
        // 300 bytes run through all 256 values and on to 43 again, so bytes above 7f and zero
        // bytes are among them.
        QByteArray data;
        for (int i = 0; i < 300; ++i) {
            data.append(static_cast<char>(i));
        }
        THive hive;
        hive.SetValue(Key, QStringLiteral("Glyphs"), TRegValue{REG_BINARY, data});
        const std::optional<QByteArray> text = FormatHive(hive);
        QVERIFY(text);
        const QList<QByteArray> lines = text->split('\n');
        // Each byte takes two digits and a comma, about 900 characters in all, which needs at
        // least 12 lines of under 80.
        QVERIFY(lines.size() > 10);
        for (const QByteArray& line : lines) {
            QVERIFY2(line.size() < 80, line.constData());
        }
        // Index 3 is the first value line, after the header, the blank line and the section.
        QVERIFY(lines.at(3).startsWith("\"Glyphs\"=hex:00,01,"));
        // A line breaks after a comma, which the parser insists on: a byte carried over without
        // one is a fault.
        QVERIFY(lines.at(3).endsWith(",\\"));
        QVERIFY(lines.at(4).startsWith("  "));
        const std::optional<THive> back = ParseHive(*text);
        QVERIFY(back);
        QCOMPARE(back->FindValue(Key, QStringLiteral("Glyphs"))->Data, data);
    }

    // Every file that parses writes back, and the text written reads back as
    // exactly the same hive: names spelled the same, data byte for byte.
    void roundTripKeepsEverything_data() {
        QTest::addColumn<QByteArray>("text");
        const QByteArray head = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\qel\\RIREzura]\n";
        // A carriage return with no line feed after it does not end the line, so here it is part
        // of the string.
        QTest::newRow("carriage return inside a string") << head + "\"A\"=\"one\rtwo\"\n";
        // The extra carriage return must pass as part of the line end and not as text after the
        // string, which would be a fault.
        QTest::newRow("line ends of two carriage returns") << head + "\"A\"=\"x\"\r\r\n";
        // The bracket that ends the key is the last one on the line; the one before it belongs to
        // the name a]b.
        QTest::newRow("a key with a closing bracket")
            << QByteArray("REGEDIT4\n[HKEY_X\\a]b]\n\"A\"=\"\"\n");
        // The three sections use two spellings of one key, and the last sets a value first given
        // as "A". The hive settles on one spelling of each, and the text written must bring back
        // the same one.
        QTest::newRow("one key in two spellings")
            << QByteArray("REGEDIT4\n[HKEY_X\\Key]\n\"A\"=dword:1\n[hkey_x\\KEY\\Sub]\n"
                          "\"a\"=dword:2\n[HKEY_X\\KEY]\n\"a\"=dword:3\n");
        // The name reads C:\x\y "z": the backslash before x stands alone and is kept, the pair
        // before y becomes one. The data is a single backslash.
        QTest::newRow("backslashes and quotes in names")
            << head + "\"C:\\x\\\\y \\\"z\\\"\"=\"\\\\\"\n";
        // The hex data is UTF-16: 41 00 is A, 3d d8 00 de is the pair D83D DE00 for U+1F600, and
        // 00 00 ends the string. Both units of the pair have to be converted together.
        QTest::newRow("UTF-16 with names beyond the BMP")
            << Utf16WithBom(QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n"
                                           "[HKEY_CURRENT_USER\\\U0001F600]\r\n"
                                           "\"\U0001D11E\"=hex(2):41,00,3d,d8,00,de,00,00\r\n"));
        QTest::newRow("a value continued over many lines")
            << head + "\"A\"=hex:" + QByteArray("01,\\\n  ").repeated(5000) + "02\n";
    }
    void roundTripKeepsEverything() {
        QFETCH(QByteArray, text);
        const std::optional<THive> hive = ParseHive(text);
        QVERIFY(hive);
        const std::optional<QByteArray> written = FormatHive(*hive);
        QVERIFY(written);
        const std::optional<THive> back = ParseHive(*written);
        QVERIFY(back);
        // Hives are compared and not texts, because the writer has its own layout: it puts the
        // REGEDIT4 header and wraps hex data in its own way.
        QVERIFY(*back == *hive);
    }

    // Nothing can carry a line break in a key or value name, so such a hive
    // is refused rather than written wrong.
    void refusesLineBreaksInNames() {
        THive value;
        // The hive itself accepts such a name; the refusal comes when it is to be written, as a
        // missing result instead of a text.
        value.SetValue(Key, QStringLiteral("a\nb"), TRegValue{REG_SZ, "x"});
        QVERIFY(!FormatHive(value));
        THive key;
        // No value is set here: the key alone needs a section line, and the carriage return in its
        // name would spoil that.
        key.CreateKey(Key + QStringLiteral("\\a\rb"));
        QVERIFY(!FormatHive(key));
    }
};

QTEST_GUILESS_MAIN(TestHiveText)
#include "tst_hivetext.moc"
