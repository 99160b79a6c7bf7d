// SPDX-License-Identifier: MIT
// Any bytes as a settings file: whatever parses must write back, and the
// written text must parse to exactly the same sections, names, types and
// data, in the same order and spelling. A name that changed on the way would
// be a value renamed behind the user's back.

#include "registry/Hive.h"
#include "registry/HiveText.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<THive> hive = ParseHive(bytes);
    if (!hive) {
        return 0;
    }
    const std::optional<QByteArray> text = FormatHive(*hive);
    if (!text) {
        Fail("a file that parses cannot be written back");
    }
    const std::optional<THive> again = ParseHive(*text);
    if (!again) {
        Fail("the written file does not parse");
    }
    if (!(*hive == *again)) {
        Fail("the written file reads back differently");
    }
    if (FormatHive(*again) != text) {
        Fail("writing the file again gives another text");
    }
    return 0;
}
