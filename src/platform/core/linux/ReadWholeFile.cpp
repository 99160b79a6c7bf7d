// SPDX-License-Identifier: MIT
#include "core/linux/ReadWholeFile.h"

#include "core/linux/FileDescriptor.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr qsizetype Limit = 64 * 1024 * 1024;
}

int ReadWholeDescriptor(int fd, QByteArray& buffer) {
    qsizetype used = 0;
    // resize() within the capacity neither allocates nor clears.
    buffer.resize(std::max<qsizetype>(buffer.capacity(), 4096));
    for (;;) {
        if (used == buffer.size()) {
            if (buffer.size() >= Limit) {
                buffer.clear();
                return EFBIG;
            }
            buffer.resize(buffer.size() * 2);
        }
        const ssize_t count = ::pread(fd, buffer.data() + used, buffer.size() - used, used);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            buffer.clear();
            return error;
        }
        if (count == 0) {
            break;
        }
        used += count;
    }
    buffer.truncate(used);
    return 0;
}

TFileContents ReadWholeFile(const QString& path) {
    const TFileDescriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!fd) {
        return {{}, errno};
    }
    TFileContents result;
    result.Error = ReadWholeDescriptor(fd.Get(), result.Data);
    return result;
}
