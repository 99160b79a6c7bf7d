// SPDX-License-Identifier: MIT
#pragma once

#include "registry/Hive.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

// The hive's text form: a REGEDIT4 file in UTF-8, readable by a person and
// importable by a Windows registry.

// Where a text stops being a hive: the line, counted from 1, and what was
// expected there.
struct THiveTextFault {
    enum class TExpected {
        Text,         // text in the file's encoding, UTF-8 or UTF-16
        Header,       // the line "REGEDIT4" (or version 5's) before anything else
        Key,          // a key path in square brackets, as the line itself or before a value
        Name,         // a value name in quotes, or @
        Equals,       // "=" after the name
        Data,         // "text", dword: or hex:
        String,       // a string closed by a quote at the end of the line
        Dword,        // up to eight hex digits after dword:
        HexBytes,     // hex bytes of up to two digits, separated by commas
        Continuation, // a line of hex bytes after a line that ends with "\"
    };
    qsizetype Line = 0;
    TExpected Expected = TExpected::Text;

    // What was expected, as the user reads it.
    QString ExpectedText() const;
    friend bool operator==(const THiveTextFault&, const THiveTextFault&) = default;
};

// The lines of a text that do not parse, and what they took away.
struct THiveTextFaults {
    // The first broken lines, in the order of the file: enough to tell the
    // user where to look, few enough that a file of garbage costs no memory.
    static constexpr std::size_t MaxLines = 100;
    std::vector<THiveTextFault> Lines;
    // Every broken line, also those past MaxLines.
    qsizetype Count = 0;
    // The values that a broken line meant to give data of its own and no
    // later line gave again, without data: they read as absent, and a
    // reader that knows the value's default takes it.
    THive Lost;

    friend bool operator==(const THiveTextFaults& a, const THiveTextFaults& b) {
        return a.Lines == b.Lines && a.Count == b.Count;
    }
};

struct TParsedHive {
    // Every key and value of the lines that parsed.
    THive Hive;
    // The lines that did not, if any.
    std::optional<THiveTextFaults> Faults;
    // The first line that did not, if any.
    std::optional<THiveTextFault> Fault() const {
        return Faults ? std::optional(Faults->Lines.front()) : std::nullopt;
    }
};

// Reads what regedit writes, leniently: blank lines, ";" comments, CRLF line
// ends, a UTF-8 byte order mark, hex data continued over lines with "\", and
// the "Windows Registry Editor Version 5.00" header (UTF-8 or UTF-16 with a
// byte order mark, its hex(1), hex(2) and hex(7) strings then being UTF-16).
// A line that does not parse leaves out what it would have held and no more:
// a value line its value (also one that an earlier line of the same name
// set, since the file meant to change it), a key line the values under it
// up to the next key. Takes time in proportion to the text's length,
// whatever its shape.
TParsedHive ParseHiveText(const QByteArray& text);

// The hive of a text that parses throughout; nothing when any line does not.
std::optional<THive> ParseHive(const QByteArray& text);

// Writes the REGEDIT4 text, sections and values in the hive's order, each
// section followed by a blank line, LF line ends. Strings that a quoted form
// cannot carry (line breaks, zero bytes, invalid UTF-8) are written as hex(1),
// which reads back as the same REG_SZ. Returns nothing when a key path or a
// value name holds a line break, which no REGEDIT form can carry.
std::optional<QByteArray> FormatHive(const THive& hive);

// The same text handed to write a piece at a time, so that the text of a
// large hive never stands whole in memory. False, with errno EINVAL, when a
// name cannot be written; false when write returns false.
using THiveTextWriter = std::function<bool(QByteArrayView piece)>;
bool FormatHive(const THive& hive, const THiveTextWriter& write);
