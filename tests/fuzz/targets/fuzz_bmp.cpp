// SPDX-License-Identifier: MIT
// Any bytes as a skin file: the loader either takes a whole picture within
// its limit or refuses it with the invalid-picture error, and never reads
// outside its buffers, overflows or hangs on the way.

#include "core/Exception.h"
#include "graphics/Bitmap.h"

#include <QBuffer>
#include <QtEndian>
#include <cstdint>
#include <cstdlib>

namespace {
// Qt's BMP reader is not instrumented, so the fuzzer cannot tell which of its
// paths a picture took. A function of its own for each form of picture that
// loaded (header version, depth, encoding, row order) shows it as new
// coverage, so that one input of each form stays in the corpus to be mutated.
template <int Version, int Depth, int Encoding> void Loaded(bool topDown) {
    static volatile int seen[2];
    if (topDown) {
        seen[1] = seen[1] + 1;
    } else {
        seen[0] = seen[0] + 1;
    }
}

template <int Version, int Depth> void ByEncoding(quint32 encoding, bool topDown) {
    switch (encoding) {
    case 0:
        Loaded<Version, Depth, 0>(topDown);
        break;
    case 1:
        Loaded<Version, Depth, 1>(topDown);
        break;
    case 2:
        Loaded<Version, Depth, 2>(topDown);
        break;
    case 3:
        Loaded<Version, Depth, 3>(topDown);
        break;
    case 6:
        Loaded<Version, Depth, 6>(topDown);
        break;
    default:
        Loaded<Version, Depth, -1>(topDown);
        break;
    }
}

template <int Version> void ByDepth(int depth, quint32 encoding, bool topDown) {
    switch (depth) {
    case 1:
        ByEncoding<Version, 1>(encoding, topDown);
        break;
    case 4:
        ByEncoding<Version, 4>(encoding, topDown);
        break;
    case 8:
        ByEncoding<Version, 8>(encoding, topDown);
        break;
    case 16:
        ByEncoding<Version, 16>(encoding, topDown);
        break;
    case 24:
        ByEncoding<Version, 24>(encoding, topDown);
        break;
    case 32:
        ByEncoding<Version, 32>(encoding, topDown);
        break;
    default:
        ByEncoding<Version, -1>(encoding, topDown);
        break;
    }
}

void MarkForm(const QByteArray& bytes) {
    const auto* head = reinterpret_cast<const uchar*>(bytes.constData());
    const quint32 version = qFromLittleEndian<quint32>(head + 14);
    if (version == 12) {
        ByDepth<12>(qFromLittleEndian<quint16>(head + 24), 0, false);
        return;
    }
    const int depth = qFromLittleEndian<quint16>(head + 28);
    const quint32 encoding = qFromLittleEndian<quint32>(head + 30);
    const bool topDown = qFromLittleEndian<qint32>(head + 22) < 0;
    switch (version) {
    case 40:
        ByDepth<40>(depth, encoding, topDown);
        break;
    case 52:
        ByDepth<52>(depth, encoding, topDown);
        break;
    case 56:
        ByDepth<56>(depth, encoding, topDown);
        break;
    case 108:
        ByDepth<108>(depth, encoding, topDown);
        break;
    case 124:
        ByDepth<124>(depth, encoding, topDown);
        break;
    default:
        ByDepth<-1>(depth, encoding, topDown);
        break;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    TBitmap bitmap;
    try {
        bitmap.LoadFromStream(file);
    } catch (const EInvalidGraphic&) {
        if (!bitmap.Empty()) {
            std::abort(); // a refused file changed the picture
        }
        return 0;
    }
    MarkForm(bytes);
    const QImage& image = bitmap.Image();
    if (bitmap.Empty() || image.format() != QImage::Format_RGB32 ||
        image.width() != bitmap.Width() || image.height() != bitmap.Height() ||
        std::int64_t{bitmap.Width()} * bitmap.Height() > TBitmap::MaxPixels) {
        std::abort();
    }
    return 0;
}
