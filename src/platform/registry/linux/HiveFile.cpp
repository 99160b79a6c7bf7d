#include "registry/HiveFile.h"

#include "core/linux/ReadWholeFile.h"
#include "registry/HiveText.h"
#include "registry/linux/HiveCache.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Owns one file descriptor.
class TFd {
public:
    explicit TFd(int fd) : FFd(fd) {}
    ~TFd() {
        if (FFd >= 0) {
            ::close(FFd);
        }
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return FFd; }
    explicit operator bool() const { return FFd >= 0; }
    // Closes now, reporting what close() says: on some file systems a failed
    // write only shows up there.
    bool Close() {
        const int fd = FFd;
        FFd = -1;
        return ::close(fd) == 0;
    }

private:
    int FFd;
};

QByteArray Native(const QString& path) {
    return QFile::encodeName(path);
}

THiveFile::TBeforeReplaceHook& BeforeReplaceHook() {
    static THiveFile::TBeforeReplaceHook hook;
    return hook;
}

// Makes a folder's entry in its parent durable. Some file systems cannot sync
// a folder at all (EINVAL); there is nothing better to do on those.
bool SyncFolder(const QString& folder) {
    TFd fd(::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) {
        return false;
    }
    return ::fsync(fd.Get()) == 0 || errno == EINVAL;
}

// mkdir -p. New folders get mode 0700, as a configuration folder should.
bool MakeFolders(const QString& folder) {
    const QString clean = QDir::cleanPath(folder);
    qsizetype from = 1;
    for (;;) {
        const qsizetype slash = clean.indexOf(QLatin1Char('/'), from);
        const QString part = slash < 0 ? clean : clean.first(slash);
        struct stat info {};
        if (::stat(Native(part).constData(), &info) == 0 && S_ISDIR(info.st_mode)) {
            // Already there; mkdir might report a read-only file system instead.
        } else if (::mkdir(Native(part).constData(), 0700) == 0) {
            SyncFolder(QFileInfo(part).absolutePath());
        } else if (errno != EEXIST) {
            return false;
        }
        if (slash < 0) {
            break;
        }
        from = slash + 1;
    }
    struct stat info {};
    return ::stat(Native(clean).constData(), &info) == 0 && S_ISDIR(info.st_mode);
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

// Renames without ever replacing an existing file.
bool RenameNoReplace(const QString& from, const QString& to) {
    if (::renameat2(AT_FDCWD, Native(from).constData(), AT_FDCWD, Native(to).constData(),
                    RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // A file system without RENAME_NOREPLACE: link() refuses an existing name too.
    if (::link(Native(from).constData(), Native(to).constData()) != 0) {
        return false;
    }
    return ::unlink(Native(from).constData()) == 0;
}

// Keeps a hive that does not parse as user.reg.corrupt-<time>, so that
// whatever a person can still recover from it survives our next write.
bool MoveAside(const QString& path) {
    const QString stem =
        path + QStringLiteral(".corrupt-") +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmssZ"));
    for (int attempt = 1; attempt < 1000; ++attempt) {
        const QString name =
            attempt == 1 ? stem : stem + QLatin1Char('-') + QString::number(attempt);
        if (RenameNoReplace(path, name)) {
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

QString TempPrefix(const QString& path) {
    return QFileInfo(path).fileName() + QStringLiteral(".tmp-");
}

// Each writer holds an exclusive flock() on its new file from the moment it
// makes it until the file has replaced the hive; a process that dies drops
// its locks. So a new file that can be locked is a leftover of a writer that
// is gone, and one that cannot belongs to a writer still at work: one that
// reached the same file through another link, and so took another lock file.
void RemoveLeftovers(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    const QByteArray prefix = Native(TempPrefix(path));
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(Native(folder).constData()), ::closedir);
    if (!dir) {
        return;
    }
    while (const dirent* entry = ::readdir(dir.get())) {
        if (!QByteArray(entry->d_name).startsWith(prefix)) {
            continue;
        }
        TFd leftover(::openat(::dirfd(dir.get()), entry->d_name,
                              O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (leftover && ::flock(leftover.Get(), LOCK_EX | LOCK_NB) == 0) {
            ::unlinkat(::dirfd(dir.get()), entry->d_name, 0);
        }
    }
}

// The new contents in a complete, synced file beside the hive, locked as
// RemoveLeftovers expects; nothing when it could not be written.
struct TNewFile {
    QString Name;
    std::unique_ptr<TFd> File;
};
std::optional<TNewFile> WriteNewFile(const QString& path, const QByteArray& data) {
    TNewFile result{QFileInfo(path).absolutePath() + QLatin1Char('/') + TempPrefix(path) +
                        QString::number(::getpid()),
                    nullptr};
    result.File = std::make_unique<TFd>(
        ::open(Native(result.Name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    const int fd = result.File->Get();
    if (fd < 0) {
        return std::nullopt;
    }
    // Keep the permissions someone gave the hive; a new one gets the umask's.
    struct stat old {};
    if (::stat(Native(path).constData(), &old) == 0) {
        ::fchmod(fd, old.st_mode & 07777);
    }
    if (::flock(fd, LOCK_EX) != 0 || !WriteAll(fd, data) || ::fsync(fd) != 0) {
        ::unlink(Native(result.Name).constData());
        return std::nullopt;
    }
    return result;
}

// The file that a write replaces: the hive, or the file its symbolic link
// leads to, so that a link to settings kept elsewhere stays a link and its
// target gets the new contents, replaced in its own folder. Nothing for a
// chain of links that does not end, as the kernel gives up after 40.
std::optional<QString> ReplacedFile(const QString& path) {
    QString file = path;
    for (int hop = 0; hop <= 40; ++hop) {
        char target[PATH_MAX];
        const ssize_t length = ::readlink(Native(file).constData(), target, sizeof target);
        if (length < 0) {
            return errno == EINVAL || errno == ENOENT ? std::optional(file) : std::nullopt;
        }
        if (length == sizeof target) {
            return std::nullopt;
        }
        const QString next = QFile::decodeName(QByteArray(target, length));
        file = QDir::isAbsolutePath(next)
                   ? next
                   : QFileInfo(file).absolutePath() + QLatin1Char('/') + next;
    }
    return std::nullopt;
}
} // namespace

QString THiveFile::UserHivePath() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The base directory rules say a relative path is invalid and to be ignored.
    if (base.isEmpty() || QDir::isRelativePath(base)) {
        base = QDir::homePath() + QStringLiteral("/.config");
    }
    return base + QStringLiteral("/lumetta/user.reg");
}

THiveFile::TContents THiveFile::Load() const {
    const QByteArray native = Native(FPath);
    timespec readBegan{};
    ::clock_gettime(CLOCK_REALTIME, &readBegan);
    struct stat before {};
    if (::stat(native.constData(), &before) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return {TState::Missing, {}};
        }
        return {TState::Unreadable, {}};
    }
    if (std::optional<THive> kept = HiveCache::Find(FPath, before)) {
        return {TState::Loaded, std::move(*kept)};
    }
    const TFileContents file = ReadWholeFile(FPath);
    if (!file.Ok()) {
        if (file.Error == ENOENT || file.Error == ENOTDIR) {
            return {TState::Missing, {}};
        }
        return {TState::Unreadable, {}};
    }
    std::optional<THive> hive = HiveCache::FindText(FPath, file.Data);
    if (!hive) {
        hive = ParseHive(file.Data);
    }
    if (!hive) {
        return {TState::Corrupt, {}};
    }
    struct stat after {};
    if (::stat(native.constData(), &after) == 0) {
        HiveCache::Keep(FPath, file.Data, *hive, before, after, readBegan);
    }
    return {TState::Loaded, std::move(*hive)};
}

THiveFile::TUpdateResult THiveFile::Update(const std::function<bool(THive&)>& change) const {
    const QString folder = QFileInfo(FPath).absolutePath();
    if (!MakeFolders(folder)) {
        return TUpdateResult::NoFolder;
    }
    TFd lock(::open(Native(FPath + QStringLiteral(".lock")).constData(),
                    O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    if (!lock) {
        return TUpdateResult::Failed;
    }
    while (::flock(lock.Get(), LOCK_EX) != 0) {
        if (errno != EINTR) {
            return TUpdateResult::Failed;
        }
    }
    const std::optional<QString> target = ReplacedFile(FPath);
    if (!target) {
        return TUpdateResult::Failed;
    }
    RemoveLeftovers(*target);

    TContents contents = Load();
    bool changed = false;
    switch (contents.State) {
    case TState::Unreadable:
        // What cannot be read cannot be merged into; replacing it would lose it.
        return TUpdateResult::Failed;
    case TState::Corrupt:
        if (!MoveAside(*target)) {
            return TUpdateResult::Failed;
        }
        changed = true;
        break;
    case TState::Missing:
    case TState::Loaded:
        break;
    }
    changed = change(contents.Hive) || changed;
    if (!changed) {
        return TUpdateResult::Done;
    }
    const std::optional<QByteArray> text = FormatHive(contents.Hive);
    if (!text) {
        return TUpdateResult::Failed;
    }
    std::optional<TNewFile> newFile = WriteNewFile(*target, *text);
    if (!newFile) {
        return TUpdateResult::Failed;
    }
    if (BeforeReplaceHook() && !BeforeReplaceHook()(newFile->Name)) {
        return TUpdateResult::Failed;
    }
    if (::rename(Native(newFile->Name).constData(), Native(*target).constData()) != 0) {
        ::unlink(Native(newFile->Name).constData());
        return TUpdateResult::Failed;
    }
    // The rename changed the file's times; what it is now is what the next
    // look at the hive will see.
    struct stat written {};
    const bool known = ::fstat(newFile->File->Get(), &written) == 0;
    if (!newFile->File->Close() || !SyncFolder(QFileInfo(*target).absolutePath())) {
        return TUpdateResult::Failed;
    }
    if (known) {
        // Just written, so not yet settled: the next look reads the text again.
        HiveCache::Keep(FPath, *text, contents.Hive, written, written, written.st_mtim);
    }
    return TUpdateResult::Done;
}

THiveFile::TBeforeReplaceHook THiveFile::SetBeforeReplaceHook(TBeforeReplaceHook hook) {
    TBeforeReplaceHook old = std::move(BeforeReplaceHook());
    BeforeReplaceHook() = std::move(hook);
    return old;
}
