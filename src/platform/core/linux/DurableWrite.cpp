// SPDX-License-Identifier: MIT
#include "core/linux/DurableWrite.h"

#include "core/SystemBytes.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
QByteArray Native(const QString& path) {
    return ToSystemBytes(path);
}

// Removes a file that a failed step leaves, keeping the step's errno for the caller.
void RemoveKeepingError(const QString& path) {
    const int error = errno;
    ::unlink(Native(path).constData());
    errno = error;
}

// How many other names a new file tries when its first is taken.
constexpr int NewNameAttempts = 100;

bool WriteAll(int fd, QByteArrayView data) {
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

std::optional<QString> ReplacedFile(const QString& path) {
    QString file = path;
    for (int hop = 0; hop <= 40; ++hop) {
        char target[PATH_MAX];
        const ssize_t length = ::readlink(Native(file).constData(), target, sizeof target);
        if (length < 0) {
            return errno == EINVAL || errno == ENOENT ? std::optional(file) : std::nullopt;
        }
        if (length == sizeof target) {
            errno = ENAMETOOLONG;
            return std::nullopt;
        }
        const QString next = FromSystemBytes(QByteArray(target, length));
        file = QDir::isAbsolutePath(next)
                   ? next
                   : QFileInfo(file).absolutePath() + QLatin1Char('/') + next;
    }
    errno = ELOOP;
    return std::nullopt;
}

std::optional<TNewFile> WriteNewFile(const QString& path, const QByteArray& data) {
    return WriteNewFile(path, [&data](const TPieceWriter& write) { return write(data); });
}

std::optional<TNewFile> WriteNewFile(const QString& path,
                                     const std::function<bool(const TPieceWriter&)>& produce) {
    // The name is new: an exclusive create never opens a file that is there,
    // nor follows a symbolic link. A name that is taken (a leftover that
    // cannot be cleared, anything planted there) is passed over for another,
    // so that no such name can stop every save.
    const QString stem = QFileInfo(path).absolutePath() + QLatin1Char('/') + NewFilePrefix(path) +
                         QString::number(::getpid());
    TNewFile result{stem, nullptr};
    for (int attempt = 0;; ++attempt) {
        if (attempt > 0) {
            result.Name = stem + QLatin1Char('-') +
                          QString::number(QRandomGenerator::global()->generate(), 36);
        }
        result.File = std::make_unique<TFileDescriptor>(
            ::open(Native(result.Name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (*result.File || errno != EEXIST || attempt == NewNameAttempts) {
            break;
        }
    }
    const int fd = result.File->Get();
    if (fd < 0) {
        return std::nullopt;
    }
    // Keep the permissions someone gave the file; a new one gets the umask's.
    struct stat old {};
    if (::stat(Native(path).constData(), &old) == 0) {
        ::fchmod(fd, old.st_mode & 07777);
    }
    if (::flock(fd, LOCK_EX) != 0 ||
        !produce([fd](QByteArrayView piece) { return WriteAll(fd, piece); }) || ::fsync(fd) != 0) {
        RemoveKeepingError(result.Name);
        return std::nullopt;
    }
    return result;
}

std::optional<struct stat> ReplaceWithNewFile(TNewFile& newFile, const QString& path) {
    if (::rename(Native(newFile.Name).constData(), Native(path).constData()) != 0) {
        RemoveKeepingError(newFile.Name);
        return std::nullopt;
    }
    // The rename changed the file's times; what it is now is what the next
    // look at the file will see.
    struct stat written {};
    if (::fstat(newFile.File->Get(), &written) != 0 || !newFile.File->Close() ||
        !SyncFolder(QFileInfo(path).absolutePath())) {
        return std::nullopt;
    }
    return written;
}

void RemoveLeftovers(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    const QByteArray prefix = Native(NewFilePrefix(path));
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(Native(folder).constData()), ::closedir);
    if (!dir) {
        return;
    }
    while (const dirent* entry = ::readdir(dir.get())) {
        if (!QByteArray(entry->d_name).startsWith(prefix)) {
            continue;
        }
        // One that cannot be locked belongs to a writer still at work: one
        // that reached the same file through another link, and so took
        // another lock file. No writer makes a symbolic link: one by such a
        // name is removed, and what it leads to is left alone.
        TFileDescriptor leftover(::openat(::dirfd(dir.get()), entry->d_name,
                                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat link {};
        if ((leftover && ::flock(leftover.Get(), LOCK_EX | LOCK_NB) == 0) ||
            (!leftover && errno == ELOOP &&
             ::fstatat(::dirfd(dir.get()), entry->d_name, &link, AT_SYMLINK_NOFOLLOW) == 0 &&
             S_ISLNK(link.st_mode))) {
            ::unlinkat(::dirfd(dir.get()), entry->d_name, 0);
        }
    }
}
