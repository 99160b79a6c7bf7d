#include "stats/linux/ProcFile.h"

#include "core/linux/ReadWholeFile.h"

#include <QFile>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

TProcFile::TProcFile(QString path) : FPath(std::move(path)) {}

TProcFile::~TProcFile() {
    Close();
}

void TProcFile::Close() {
    if (FKept >= 0) {
        ::close(FKept);
        FKept = -1;
    }
}

QByteArrayView TProcFile::Read() {
    int fd = FKept;
    if (fd < 0) {
        fd = ::open(QFile::encodeName(FPath).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            return {};
        }
    }
    const int error = ReadWholeDescriptor(fd, FBuffer);
    if (fd != FKept) {
        struct statfs info {};
        if (error == 0 && ::fstatfs(fd, &info) == 0 && info.f_type == PROC_SUPER_MAGIC) {
            FKept = fd;
        } else {
            ::close(fd);
        }
    } else if (error != 0) {
        // Opened anew at the next reading, which reports its own failure.
        Close();
    }
    if (error != 0) {
        return {};
    }
    // Not a null view for an empty file: that is contents, not a failure.
    return QByteArrayView(FBuffer.constData() ? FBuffer.constData() : "", FBuffer.size());
}
