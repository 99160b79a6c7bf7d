// SPDX-License-Identifier: MIT
#include "core/linux/ReadWholeFile.h"

#include "core/linux/OpenRegularDescriptor.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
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
    TFileContents result;
    const TFileDescriptor fd = OpenRegularDescriptor(path, result.Error);
    if (!fd) {
        return result;
    }
    // A regular file tells its size, so a large one is read into a buffer
    // of its size at once, with a byte to spare for the read that finds its
    // end, rather than into one doubled again and again.
    struct stat info {};
    if (::fstat(fd.Get(), &info) == 0 && info.st_size > 0) {
        if (info.st_size >= Limit) {
            result.Error = EFBIG;
            return result;
        }
        result.Data.reserve(static_cast<qsizetype>(info.st_size) + 1);
    }
    result.Error = ReadWholeDescriptor(fd.Get(), result.Data);
    return result;
}
