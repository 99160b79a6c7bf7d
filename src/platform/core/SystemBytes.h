// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

// Text as the system stores it in bytes: file names, the environment, and
// the strings of the settings file. Linux file names are bytes, not text; a
// name that is not valid UTF-8 is still a name, and a program that decodes it
// with replacement characters can neither open the file nor write the name
// back. Here every byte that is not part of valid UTF-8 becomes a lone low
// surrogate, U+DC80 to U+DCFF, and goes back to the same byte, so that any
// bytes survive the trip through a QString unchanged (Qt's own
// QFile::decodeName replaces them, and its encodeName cannot bring them
// back). Valid UTF-8 decodes as QString::fromUtf8 does.
QString FromSystemBytes(const QByteArray& bytes);
QByteArray ToSystemBytes(const QString& text);
