// SPDX-License-Identifier: MIT
// Any bytes as a skin file: the loader either takes a whole picture within
// its limit or refuses it with the invalid-picture error, and never reads
// outside its buffers, overflows or hangs on the way. The loader's own reading
// of the headers and of the run-length data, which decides what Qt's reader
// (not instrumented) is given, is where the fuzzer finds its way.

#include "core/Exception.h"
#include "graphics/Bitmap.h"

#include <QBuffer>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {
// The pixel limit of the loads: small by default, so that an input that
// declares a large picture costs little and the fuzzer's time goes into the
// decoder's paths; LUMETTA_FUZZ_MAX_PIXELS sets another, up to the real
// limit, for the run that checks the real one.
std::int64_t MaxPixels = std::int64_t{1} << 14;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* limit = std::getenv("LUMETTA_FUZZ_MAX_PIXELS")) {
        MaxPixels = std::min<std::int64_t>(std::strtoll(limit, nullptr, 10), TBitmap::MaxPixels);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    TBitmap bitmap;
    try {
        bitmap.LoadFromStream(file, MaxPixels);
    } catch (const EInvalidGraphic&) {
        if (!bitmap.Empty()) {
            std::abort(); // a refused file changed the picture
        }
        return 0;
    }
    const QImage& image = bitmap.Image();
    if (bitmap.Empty() || image.format() != QImage::Format_RGB32 ||
        image.width() != bitmap.Width() || image.height() != bitmap.Height() ||
        std::int64_t{bitmap.Width()} * bitmap.Height() > MaxPixels) {
        std::abort();
    }
    return 0;
}
