// SPDX-License-Identifier: MIT
#pragma once

#include "registry/Hive.h"

#include <QByteArray>
#include <QByteArrayView>
#include <functional>
#include <optional>

// The hive's text form: a REGEDIT4 file in UTF-8, readable by a person and
// importable by a Windows registry.

// Reads what regedit writes, leniently: blank lines, ";" comments, CRLF line
// ends, a UTF-8 byte order mark, hex data continued over lines with "\", and
// the "Windows Registry Editor Version 5.00" header (UTF-8 or UTF-16 with a
// byte order mark, its hex(1), hex(2) and hex(7) strings then being UTF-16).
// Anything else that does not parse gives no hive at all: half a hive would
// be rewritten as if it were whole.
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
