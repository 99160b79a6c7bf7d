/*
 * Converts integers to decimal text and back. StrToInt scans once from left to right, past blanks,
 * a sign and a base prefix, then adds up digits through DigitValue; whatever fails, the error
 * carries the whole original text.
 */
#include "core/SysUtils.h"

#include "core/Exception.h"

namespace {
int DigitValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
        return u - u'0';
    }
    if (u >= u'a' && u <= u'f') {
        return u - u'a' + 10;
    }
    if (u >= u'A' && u <= u'F') {
        return u - u'A' + 10;
    }
    return -1;
}
} // namespace

QString IntToStr(std::int64_t value) {
    return QString::number(value);
}

std::int32_t StrToInt(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == QLatin1Char(' ')) {
        ++i;
    }
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i < n && text[i] == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == QLatin1Char('0') &&
               (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    // Catches text that ends before its first digit, such as "-", "$" or "0x".
    if (i == n) {
        throw EConvertError::InvalidInteger(text);
    }
    // Hexadecimal text may spell the full 32 bits; decimal must stay in range.
    const std::uint64_t limit =
        base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    std::uint64_t magnitude = 0;
    for (; i < n; ++i) {
        const int digit = DigitValue(text[i]);
        if (digit < 0 || digit >= base) {
            throw EConvertError::InvalidInteger(text);
        }
        magnitude = magnitude * base + static_cast<std::uint64_t>(digit);
        // Checking after each digit keeps the 64-bit sum from overflowing, however long the text
        // is.
        if (magnitude > limit) {
            throw EConvertError::InvalidInteger(text);
        }
    }
    const auto bits = static_cast<std::uint32_t>(magnitude);
    // Negating as unsigned lets "-2147483648" through without signed overflow; "$FFFFFFFF" comes
    // out as -1.
    return static_cast<std::int32_t>(negative ? 0u - bits : bits);
}
