#include "core/linux/DurableWrite.h"

#include "core/linux/FileDescriptor.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QByteArray Native(const QString& path) {
    return QFile::encodeName(path);
}

bool WriteAll(int fd, const QByteArray& data) {
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t count = ::write(fd, data.constData() + done, data.size() - done);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += count;
    }
    return true;
}
} // namespace

bool SyncFolder(const QString& folder) {
    TFileDescriptor fd(::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) {
        return false;
    }
    return ::fsync(fd.Get()) == 0 || errno == EINVAL;
}

QString NewFilePrefix(const QString& path) {
    return QFileInfo(path).fileName() + QStringLiteral(".tmp-");
}

std::optional<QString> WriteNewFile(const QString& path, const QByteArray& data) {
    const QString name = QFileInfo(path).absolutePath() + QLatin1Char('/') + NewFilePrefix(path) +
                         QString::number(::getpid());
    TFileDescriptor fd(
        ::open(Native(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd) {
        return std::nullopt;
    }
    // Keep the permissions someone gave the file; a new one gets the umask's.
    struct stat old {};
    if (::stat(Native(path).constData(), &old) == 0) {
        ::fchmod(fd.Get(), old.st_mode & 07777);
    }
    if (!WriteAll(fd.Get(), data) || ::fsync(fd.Get()) != 0 || !fd.Close()) {
        ::unlink(Native(name).constData());
        return std::nullopt;
    }
    return name;
}

bool ReplaceWithNewFile(const QString& newFile, const QString& path) {
    if (::rename(Native(newFile).constData(), Native(path).constData()) != 0) {
        ::unlink(Native(newFile).constData());
        return false;
    }
    return SyncFolder(QFileInfo(path).absolutePath());
}
