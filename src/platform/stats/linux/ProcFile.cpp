// SPDX-License-Identifier: MIT
#include "stats/linux/ProcFile.h"

#include "core/linux/ReadWholeFile.h"

#include <QFile>
#include <algorithm>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {
// The kernel makes /proc/stat and /proc/meminfo through its seq_file code,
// which fills a read as far as the text goes: a read that comes back shorter
// than asked has the whole file, and the usual second read to see the end of
// the file would be a system call for nothing at every refresh. A full
// buffer, or an interrupted read, takes the usual loop.
int ReadKeptProcFile(int fd, QByteArray& buffer) {
    buffer.resize(std::max<qsizetype>(buffer.capacity(), 4096));
    const ssize_t count = ::pread(fd, buffer.data(), static_cast<std::size_t>(buffer.size()), 0);
    if (count >= 0 && count < buffer.size()) {
        buffer.truncate(count);
        return 0;
    }
    return ReadWholeDescriptor(fd, buffer);
}
} // namespace

TProcFile::TProcFile(QString path) : FPath(std::move(path)) {}

QByteArrayView TProcFile::Read() {
    TFileDescriptor opened(-1);
    if (!FKept) {
        opened.Reset(::open(QFile::encodeName(FPath).constData(), O_RDONLY | O_CLOEXEC));
        if (!opened) {
            return {};
        }
    }
    const int error = opened ? ReadWholeDescriptor(opened.Get(), FBuffer)
                             : ReadKeptProcFile(FKept.Get(), FBuffer);
    if (opened) {
        struct statfs info {};
        if (error == 0 && ::fstatfs(opened.Get(), &info) == 0 && info.f_type == PROC_SUPER_MAGIC) {
            FKept.Reset(opened.Release());
        }
    } else if (error != 0) {
        // Opened anew at the next reading, which reports its own failure.
        FKept.Reset();
    }
    if (error != 0) {
        return {};
    }
    // Not a null view for an empty file: that is contents, not a failure.
    return QByteArrayView(FBuffer.constData() ? FBuffer.constData() : "", FBuffer.size());
}

QByteArrayView TProcFile::ReadFor(unsigned figure) {
    const std::uint32_t bit = std::uint32_t{1} << figure;
    if (FReading.isNull() || (FServed & bit) != 0) {
        FReading = Read();
        FServed = 0;
    }
    if (!FReading.isNull()) {
        FServed |= bit;
    }
    return FReading;
}
