// SPDX-License-Identifier: MIT
// Any bytes as a settings file: whatever its lines that parse hold, all of
// them or some, must write back, and the written text must parse throughout
// to exactly the same sections, names, types and data, in the same order and
// spelling. A name that changed on the way would be a value renamed behind
// the user's back; the next save writes what a file with a broken line held.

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
    const TParsedHive parsed = ParseHiveText(bytes);
    // Each byte 0x0a of UTF-16 text may be part of another character, so
    // there are never fewer of them than line ends.
    if (parsed.Faults) {
        for (const THiveTextFault& fault : parsed.Faults->Lines) {
            if (fault.Line < 1 || fault.Line > bytes.count('\n') + 1) {
                Fail("a fault names a line the file does not have");
            }
        }
    }
    const THive& hive = parsed.Hive;
    const std::optional<QByteArray> text = FormatHive(hive);
    if (!text) {
        Fail("what a file holds cannot be written back");
    }
    const std::optional<THive> again = ParseHive(*text);
    if (!again) {
        Fail("the written file does not parse");
    }
    if (!(hive == *again)) {
        Fail("the written file reads back differently");
    }
    if (FormatHive(*again) != text) {
        Fail("writing the file again gives another text");
    }
    return 0;
}
