// SPDX-License-Identifier: MIT
#include "core/SystemBytes.h"

#include <QStringDecoder>

namespace {
// Converts between the system's byte strings and QString without losing bytes that are not valid
// UTF-8. FromSystemBytes turns each such byte into a lone low surrogate, this base plus the byte,
// and ToSystemBytes turns it back. Text with nothing to escape takes Qt's plain UTF-8 conversion
// in both directions.
constexpr char16_t EscapeBase = 0xDC00;

// The length of the valid UTF-8 sequence at the start of bytes, or 0: no
// overlong forms, no surrogates, nothing above U+10FFFF.
qsizetype ValidSequence(const unsigned char* bytes, qsizetype available, char32_t& code) {
    const unsigned char lead = bytes[0];
    qsizetype length = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
        min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (available < length) {
        return 0;
    }
    for (qsizetype i = 1; i < length; ++i) {
        if ((bytes[i] & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (bytes[i] & 0x3F);
    }
    // The lead byte alone does not rule these out: E0 9F BF decodes to 0x7FF, below its minimum of
    // 0x800, and ED A0 80 to the surrogate 0xD800.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    return length;
}
} // namespace

QString FromSystemBytes(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (!decoder.hasError()) {
        return text;
    }
    text.clear();
    text.reserve(bytes.size());
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    for (qsizetype at = 0; at < bytes.size();) {
        char32_t code = 0;
        const qsizetype length = ValidSequence(data + at, bytes.size() - at, code);
        if (length == 0) {
            // ASCII is valid by itself, so the byte is at least 0x80 and the result lies in the
            // range isEscape accepts: 0xFF becomes U+DCFF. Only one byte is consumed, so C3 41
            // still yields its "A".
            text += QChar(static_cast<char16_t>(EscapeBase + data[at]));
            ++at;
            continue;
        }
        text += QString::fromUcs4(&code, 1);
        at += length;
    }
    return text;
}

QByteArray ToSystemBytes(const QString& text) {
    // Only lone low surrogates of the escape range stand for bytes.
    const auto isEscape = [&text](qsizetype i) {
        const char16_t unit = text.at(i).unicode();
        // After a high surrogate the unit is half of a real character: U+1F480 is D83D DC80, and
        // its second half must not become byte 0x80.
        return unit >= EscapeBase + 0x80 && unit <= EscapeBase + 0xFF &&
               (i == 0 || !text.at(i - 1).isHighSurrogate());
    };
    qsizetype first = 0;
    while (first < text.size() && !isEscape(first)) {
        ++first;
    }
    if (first == text.size()) {
        return text.toUtf8();
    }
    QByteArray bytes;
    // One UTF-16 unit needs at most three bytes in UTF-8.
    bytes.reserve(text.size() * 3);
    qsizetype from = 0;
    for (qsizetype i = first; i < text.size(); ++i) {
        if (isEscape(i)) {
            bytes += QStringView(text).sliced(from, i - from).toUtf8();
            bytes += static_cast<char>(text.at(i).unicode() - EscapeBase);
            from = i + 1;
        }
    }
    bytes += QStringView(text).sliced(from).toUtf8();
    return bytes;
}
