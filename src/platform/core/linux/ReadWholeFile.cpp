// SPDX-License-Identifier: MIT
#include "core/linux/ReadWholeFile.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr qsizetype Limit = 64 * 1024 * 1024;
}

TFileContents ReadWholeFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {{}, errno};
    }
    TFileContents result;
    qsizetype used = 0;
    result.Data.resize(4096);
    for (;;) {
        if (used == result.Data.size()) {
            if (result.Data.size() >= Limit) {
                result.Error = EFBIG;
                break;
            }
            result.Data.resize(result.Data.size() * 2);
        }
        const ssize_t count = ::read(fd, result.Data.data() + used, result.Data.size() - used);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            result.Error = errno;
            break;
        }
        if (count == 0) {
            break;
        }
        used += count;
    }
    ::close(fd);
    if (!result.Ok()) {
        result.Data.clear();
    } else {
        result.Data.truncate(used);
    }
    return result;
}
