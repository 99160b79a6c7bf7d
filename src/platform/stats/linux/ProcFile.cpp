// SPDX-License-Identifier: MIT
#include "stats/linux/ProcFile.h"

#include "core/linux/ReadWholeFile.h"

#include <QFile>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

TProcFile::TProcFile(QString path) : FPath(std::move(path)) {}

QByteArrayView TProcFile::Read() {
    TFileDescriptor opened(-1);
    if (!FKept) {
        opened.Reset(::open(QFile::encodeName(FPath).constData(), O_RDONLY | O_CLOEXEC));
        if (!opened) {
            return {};
        }
    }
    const int error = ReadWholeDescriptor(opened ? opened.Get() : FKept.Get(), FBuffer);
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
