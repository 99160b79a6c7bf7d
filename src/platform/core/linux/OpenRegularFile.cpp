// SPDX-License-Identifier: MIT
#include "core/OpenRegularFile.h"

#include "core/linux/FileDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool OpenRegularFile(QFile& file, const QString& path) {
    // Qt's resources live in the program itself and are always plain data.
    if (path.startsWith(QLatin1Char(':'))) {
        file.setFileName(path);
        return file.open(QIODevice::ReadOnly);
    }
    // Without O_NONBLOCK the open of a FIFO would wait for a writer. The type
    // is taken from the opened descriptor, so a file swapped for another kind
    // between a look and the open cannot slip through.
    TFileDescriptor fd(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd) {
        return false;
    }
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    const int flags = ::fcntl(fd.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        return false;
    }
    if (!file.open(fd.Get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        return false;
    }
    // The file owns the descriptor from now on.
    fd.Release();
    return true;
}
