// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArrayView>
#include <cstdint>
#include <optional>

// Small scanners shared by the /proc parsers. They work on views into the
// file's one buffer and never assume a final newline or a line length.

// Calls onLine(line) for every line, stopping early when it returns true.
template <class F> void ForEachLine(QByteArrayView text, F&& onLine) {
    while (!text.isEmpty()) {
        const qsizetype end = text.indexOf('\n');
        const QByteArrayView line = end < 0 ? text : text.first(end);
        if (onLine(line)) {
            return;
        }
        text = end < 0 ? QByteArrayView() : text.sliced(end + 1);
    }
}

inline bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// The next blank-separated token of line, advancing past it; empty at the end.
inline QByteArrayView NextToken(QByteArrayView& line) {
    qsizetype start = 0;
    while (start < line.size() && IsBlank(line.at(start))) {
        ++start;
    }
    qsizetype end = start;
    while (end < line.size() && !IsBlank(line.at(end))) {
        ++end;
    }
    const QByteArrayView token = line.sliced(start, end - start);
    line = line.sliced(end);
    return token;
}

// An unsigned decimal number, saturating at the largest 64-bit value rather
// than wrapping. Nothing for an empty token or one with any other character.
inline std::optional<std::uint64_t> DecimalNumber(QByteArrayView token) {
    if (token.isEmpty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    constexpr std::uint64_t max = ~std::uint64_t(0);
    for (char c : token) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        const auto digit = static_cast<std::uint64_t>(c - '0');
        value = value > (max - digit) / 10 ? max : value * 10 + digit;
    }
    return value;
}
