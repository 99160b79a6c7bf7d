// SPDX-License-Identifier: MIT
#include "core/OpenRegularFile.h"

#include "core/Exception.h"
#include "core/SystemBytes.h"
#include "core/linux/OpenRegularDescriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// 0 for a regular file, else why it is not one.
int NotRegularError(const struct stat& info) {
    if (S_ISREG(info.st_mode)) {
        return 0;
    }
    return S_ISDIR(info.st_mode) ? EISDIR : ENotRegularFile;
}
} // namespace

TFileDescriptor OpenRegularDescriptor(const QString& path, int& error) {
    const QByteArray native = ToSystemBytes(path);
    // A look first, so that a device is never opened (opening one can do
    // something) and a socket fails for being one.
    struct stat info {};
    if (::stat(native.constData(), &info) != 0) {
        error = errno;
        return TFileDescriptor(-1);
    }
    if ((error = NotRegularError(info)) != 0) {
        return TFileDescriptor(-1);
    }
    TFileDescriptor fd(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd) {
        error = errno;
        return fd;
    }
    if (::fstat(fd.Get(), &info) != 0) {
        error = errno;
        return TFileDescriptor(-1);
    }
    if ((error = NotRegularError(info)) != 0) {
        return TFileDescriptor(-1);
    }
    // Reads of a regular file never wait anyway; the flag goes so that the
    // descriptor behaves as any other would.
    const int flags = ::fcntl(fd.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        error = errno;
        return TFileDescriptor(-1);
    }
    error = 0;
    return fd;
}

bool OpenRegularFile(QFile& file, const QString& path) {
    // Qt's resources live in the program itself and are always plain data.
    if (path.startsWith(QLatin1Char(':'))) {
        file.setFileName(path);
        return file.open(QIODevice::ReadOnly);
    }
    int error = 0;
    TFileDescriptor fd = OpenRegularDescriptor(path, error);
    if (!fd || !file.open(fd.Get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        return false;
    }
    // The file owns the descriptor from now on.
    fd.Release();
    return true;
}
