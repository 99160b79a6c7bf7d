// SPDX-License-Identifier: MIT
// Writes the seed corpus of the settings-file fuzz target: valid files with
// every value type the format has (dword, quoted string, the default value,
// hex binary and hex(n) of several types, hex continued over lines, empty
// data), comments and blank lines, in both headers (REGEDIT4 and version
// 5.00), every encoding (UTF-8, UTF-8 with a byte order mark, UTF-16 with
// one), both line ends, and sizes from a few lines to tens of kilobytes.
// The text is put together here by hand, not by the program's own writer,
// so that the seeds do not share its habits. Usage: make_hive_seeds <folder>

#include "SeedFolder.h"

#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

namespace {
const QString Section = QStringLiteral("[HKEY_CURRENT_USER\\Software\\qel\\RIREzura]");

// Bytes as regedit lists them, continued with ",\" every few bytes.
QString Hex(const QByteArray& data, int perLine = 25) {
    QString text;
    for (qsizetype i = 0; i < data.size(); ++i) {
        text += QStringLiteral("%1").arg(static_cast<uchar>(data.at(i)), 2, 16, QLatin1Char('0'));
        if (i + 1 < data.size()) {
            text += QLatin1Char(',');
            if ((i + 1) % perLine == 0) {
                text += QStringLiteral("\\\n  ");
            }
        }
    }
    return text;
}

// A string's data as the header's flavour stores it in hex(n).
QByteArray StringData(const QString& text, bool version5) {
    if (!version5) {
        return text.toUtf8() + QByteArray(1, '\0');
    }
    QByteArray data(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return data + QByteArray(2, '\0');
}

QString Everything(bool version5) {
    QStringList lines;
    lines << (version5 ? QStringLiteral("Windows Registry Editor Version 5.00")
                       : QStringLiteral("REGEDIT4"))
          << QString() << QStringLiteral("; written by hand")
          << QStringLiteral("[HKEY_CURRENT_USER\\Software]") << QString() << Section
          << QStringLiteral("\"FMain->Left\"=dword:00000064")
          << QStringLiteral("\"FMain->Top\"=dword:ffffffce")
          << QStringLiteral("\"Interval\"=DWORD:3e8")
          << QStringLiteral("\"fsStayOnTop\"=dword:00000001")
          << QStringLiteral("\"UseSkin\"=dword:0")
          << QStringLiteral("\"SkinFileName\"=\"C:\\\\skins\\\\blue \\\"night\\\".bmp\"")
          << QStringLiteral("@=\"the default value\"") << QStringLiteral("\"Empty\"=\"\"")
          << QStringLiteral("\"Backslash\"=\"C:\\path\"")
          << QStringLiteral("  \"Spaced\" = \"x\"  ")
          << QStringLiteral("\"Unicode 表示\"=\"ＭＳ Ｐゴシック\"")
          << QStringLiteral("\"Binary\"=hex:00,01,7f,80,ff") << QStringLiteral("\"NoData\"=hex:")
          << QStringLiteral("\"None\"=hex(0):01,02")
          << QStringLiteral("\"Sz\"=hex(1):") +
                 Hex(StringData(QStringLiteral("hex string"), version5))
          << QStringLiteral("\"Expand\"=hex(2):") +
                 Hex(StringData(QStringLiteral("%HOME%\\x"), version5))
          << QStringLiteral("\"Multi\"=hex(7):") +
                 Hex(StringData(QStringLiteral("one") + QChar(0) + QStringLiteral("two") + QChar(0),
                                version5))
          << QStringLiteral("\"Qword\"=hex(b):01,02,03,04,05,06,07,08")
          << QStringLiteral("\"Odd type\"=hex(ffff1234):aa")
          << QStringLiteral("\"Long\"=hex:") + Hex(QByteArray(200, '\x5a'), 20) << QString()
          << QStringLiteral("[HKEY_CURRENT_USER\\Software\\qel\\RIREzura\\Sub key]")
          << QStringLiteral("\"X\"=dword:00000002") << QString()
          << QStringLiteral("[hkey_current_user\\SOFTWARE\\QEL\\rirezura]")
          << QStringLiteral("\"fmain->left\"=dword:00000065") << QString();
    return lines.join(QLatin1Char('\n'));
}

QString Minimal() {
    return QStringLiteral("REGEDIT4\n\n") + Section +
           QStringLiteral("\n\"UseSkin\"=dword:00000000\n");
}

// Many values in one key, or many keys with a value each.
QString Many(int count, bool keys) {
    QString text = QStringLiteral("REGEDIT4\n\n");
    if (!keys) {
        text += Section + QLatin1Char('\n');
    }
    for (int i = 0; i < count; ++i) {
        if (keys) {
            text += QStringLiteral("[HKEY_CURRENT_USER\\Software\\k%1]\n").arg(i);
        }
        text += QStringLiteral("\"v%1\"=dword:%2\n").arg(i).arg(i, 8, 16, QLatin1Char('0'));
    }
    return text;
}

QByteArray Encoded(const QString& text, const QString& encoding, bool crlf) {
    QString lines = text;
    if (crlf) {
        lines.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    }
    if (encoding == QLatin1String("utf16")) {
        return QByteArray("\xFF\xFE") +
               QByteArray(reinterpret_cast<const char*>(lines.utf16()), lines.size() * 2);
    }
    return (encoding == QLatin1String("utf8bom") ? QByteArray("\xEF\xBB\xBF") : QByteArray()) +
           lines.toUtf8();
}
} // namespace

int main(int argc, char** argv) {
    TSeedFolder folder(argc, argv, "make_hive_seeds");
    auto write = [&](const QString& name, const QByteArray& data) { folder.Write(name, data); };
    for (const QString& encoding :
         {QStringLiteral("utf8"), QStringLiteral("utf8bom"), QStringLiteral("utf16")}) {
        for (const bool crlf : {false, true}) {
            const QString suffix =
                encoding + (crlf ? QStringLiteral("-crlf") : QStringLiteral("-lf"));
            for (const bool version5 : {false, true}) {
                write((version5 ? QStringLiteral("v5-all-") : QStringLiteral("v4-all-")) + suffix +
                          ".reg",
                      Encoded(Everything(version5), encoding, crlf));
            }
            write(QStringLiteral("minimal-") + suffix + ".reg", Encoded(Minimal(), encoding, crlf));
        }
    }
    for (const int count : {10, 300, 3000}) {
        write(QStringLiteral("values-%1.reg").arg(count),
              Encoded(Many(count, false), "utf8", false));
        write(QStringLiteral("keys-%1.reg").arg(count), Encoded(Many(count, true), "utf8", false));
    }
    folder.Report("settings");
    return 0;
}
