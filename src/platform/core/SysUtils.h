// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <cstdint>

// The signed decimal text of a number: a leading "-" when negative, no
// separators, no padding.
QString IntToStr(std::int64_t value);

// A signed 32-bit integer from text: leading blanks and a sign may come first,
// then decimal digits, or hexadecimal ones after "$" or "0x". Anything else,
// an empty text, or a number out of range raises EConvertError.
std::int32_t StrToInt(const QString& text);

// True when a file (not a folder) of that name exists. Each system has its
// own implementation (linux/FileExists.cpp).
bool FileExists(const QString& fileName);
// True when a folder of that name exists (linux/FileExists.cpp).
bool DirectoryExists(const QString& name);
