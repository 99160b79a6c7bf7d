// SPDX-License-Identifier: MIT
#include "registry/HiveFile.h"

#include "core/Exception.h"
#include "core/SystemBytes.h"
#include "core/linux/DurableWrite.h"
#include "core/linux/FileDescriptor.h"
#include "core/linux/ReadWholeFile.h"
#include "registry/HiveText.h"
#include "registry/linux/HiveCache.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
QByteArray Native(const QString& path) {
    return ToSystemBytes(path);
}

QString Environment(const char* name) {
    return FromSystemBytes(qgetenv(name));
}

// $HOME, or the user database's home folder when it is unset or empty, as a
// service or a cron job may start us. Empty when neither knows one.
QString HomeFolder() {
    QString home = Environment("HOME");
    if (!home.isEmpty()) {
        return home;
    }
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 4096);
    for (;;) {
        passwd entry{};
        passwd* found = nullptr;
        const int error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < 1024 * 1024) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || !found || !found->pw_dir) {
            return {};
        }
        return FromSystemBytes(QByteArray(found->pw_dir));
    }
}

std::shared_ptr<const THive> EmptyHive() {
    static const auto empty = std::make_shared<const THive>();
    return empty;
}

THiveFile::TUpdateResult Failure(const QString& file, int error = errno) {
    return {error, file};
}

THiveFile::TBeforeReplaceHook& BeforeReplaceHook() {
    static THiveFile::TBeforeReplaceHook hook;
    return hook;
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
    if (::stat(Native(clean).constData(), &info) != 0) {
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        errno = ENOTDIR;
        return false;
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

// Keeps a copy of a hive that does not parse as user.reg.corrupt-<time>
// beside it, so that whatever a person can still recover from it survives
// our next write. A copy, complete and synced before the hive is replaced,
// rather than the hive itself moved away: a crash or a full disk between the
// two would leave no hive at all, and the next start would take the
// defaults without a word and the next save drop what the file held.
bool KeepCopyAside(const QString& path) {
    const TFileContents original = ReadWholeFile(path);
    if (!original.Ok()) {
        errno = original.Error;
        return false;
    }
    std::optional<TNewFile> copy = WriteNewFile(path, original.Data);
    if (!copy) {
        return false;
    }
    const QString stem =
        path + QStringLiteral(".corrupt-") +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmssZ"));
    for (int attempt = 1; attempt < 1000; ++attempt) {
        const QString name =
            attempt == 1 ? stem : stem + QLatin1Char('-') + QString::number(attempt);
        if (RenameNoReplace(copy->Name, name)) {
            return SyncFolder(QFileInfo(path).absolutePath());
        }
        if (errno != EEXIST) {
            break;
        }
    }
    const int error = errno;
    ::unlink(Native(copy->Name).constData());
    errno = error;
    return false;
}

// Takes an exclusive lock on the lock file, made when missing, into lock.
THiveFile::TUpdateResult Lock(const QString& lockPath, TFileDescriptor& lock) {
    // The lock file is only ever a plain file. A symbolic link by its name is
    // refused rather than followed: followed, it would make or lock whatever
    // file it leads to, wherever that is.
    lock = TFileDescriptor(
        ::open(Native(lockPath).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!lock) {
        return Failure(lockPath, errno == ELOOP ? ESymbolicLink : errno);
    }
    // Another process may hold the lock for as long as it likes (one stopped
    // in the middle of its save holds it until it goes on), so the wait has
    // an end. It is a plain wait: an event loop run here would let other
    // handlers, a tick among them, run in the middle of the caller's write.
    const QDeadlineTimer deadline(THiveFile::LockWaitMs);
    while (::flock(lock.Get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            return Failure(lockPath);
        }
        if (deadline.hasExpired()) {
            return Failure(lockPath, ELockHeld);
        }
        const timespec pause{0, 10 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
    return {};
}

} // namespace

QString THiveFile::UserHivePath() {
    QString base = Environment("XDG_CONFIG_HOME");
    // The base directory rules say a relative path is invalid and to be ignored.
    if (base.isEmpty() || QDir::isRelativePath(base)) {
        // Without any home the file would land at the root of the file
        // system, where Qt's home folder then is; that is what is left.
        const QString home = HomeFolder();
        base = (home.isEmpty() ? QDir::rootPath() : home) + QStringLiteral("/.config");
    }
    return base + QStringLiteral("/lumetta/user.reg");
}

THiveFile::TContents THiveFile::Load() {
    const QByteArray native = Native(FPath);
    timespec readBegan{};
    ::clock_gettime(CLOCK_REALTIME, &readBegan);
    struct stat before {};
    if (::stat(native.constData(), &before) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return {TState::Missing, 0, EmptyHive()};
        }
        return {TState::Unreadable, errno, EmptyHive()};
    }
    // A kept hive of a file with a broken line is as corrupt as the file.
    const auto contents = [](HiveCache::TKept kept) -> TContents {
        const TState state = kept.Faults ? TState::Corrupt : TState::Loaded;
        return {state, 0, std::move(kept.Hive), std::move(kept.Faults)};
    };
    if (std::optional<HiveCache::TKept> kept = HiveCache::Find(FPath, before)) {
        return contents(std::move(*kept));
    }
    // A file changed too recently for its state to prove anything is
    // compared by its digest, read a piece at a time.
    const auto keep = [&](QByteArray digest, const HiveCache::TKept& kept) {
        struct stat after {};
        if (::stat(native.constData(), &after) == 0) {
            HiveCache::Keep(FPath, std::move(digest), kept, before, after, readBegan);
        }
    };
    if (HiveCache::Holds(FPath)) {
        if (std::optional<QByteArray> digest = HiveCache::FileDigest(FPath)) {
            if (std::optional<HiveCache::TKept> kept = HiveCache::FindText(FPath, *digest)) {
                keep(std::move(*digest), *kept);
                return contents(std::move(*kept));
            }
        }
    }
    TFileContents file = ReadWholeFile(FPath);
    if (!file.Ok()) {
        if (file.Error == ENOENT || file.Error == ENOTDIR) {
            return {TState::Missing, 0, EmptyHive()};
        }
        return {TState::Unreadable, file.Error, EmptyHive()};
    }
    TParsedHive parsed = ParseHiveText(file.Data);
    HiveCache::TKept kept{std::make_shared<const THive>(std::move(parsed.Hive)),
                          parsed.Faults
                              ? std::make_shared<const THiveTextFaults>(std::move(*parsed.Faults))
                              : nullptr};
    keep(HiveCache::Digest(file.Data), kept);
    return contents(std::move(kept));
}

THiveFile::TUpdateResult THiveFile::Update(const std::function<bool(THive&)>& change) {
    const QString folder = QFileInfo(FPath).absolutePath();
    if (!MakeFolders(folder)) {
        return Failure(folder);
    }
    // The lock is taken beside the file that is replaced, which for a hive
    // reached through a symbolic link is the link's target: an instance that
    // uses the link and one that uses the target's own path must exclude
    // each other. The link may be turned elsewhere while we wait, so the
    // target is looked up again under the lock.
    std::optional<QString> target = ReplacedFile(FPath);
    TFileDescriptor lock(-1);
    for (int attempt = 0;; ++attempt) {
        if (!target) {
            return Failure(FPath);
        }
        // No lock is made beside a FIFO, socket or device, which are never
        // replaced: a link to /dev/zero must not leave /dev/zero.lock behind.
        struct stat info {};
        if (::stat(Native(*target).constData(), &info) == 0 && !S_ISREG(info.st_mode) &&
            !S_ISDIR(info.st_mode)) {
            return Failure(*target, ENotRegularFile);
        }
        const QString lockPath = *target + QStringLiteral(".lock");
        TUpdateResult locked = Lock(lockPath, lock);
        if (!locked.Done()) {
            return locked;
        }
        std::optional<QString> now = ReplacedFile(FPath);
        if (now == target || attempt == 10) {
            target = std::move(now);
            if (!target) {
                return Failure(FPath);
            }
            break;
        }
        target = std::move(now);
    }
    TContents contents = Load();
    bool changed = false;
    switch (contents.State) {
    case TState::Unreadable:
        // What cannot be read cannot be merged into; replacing it would lose it.
        return Failure(*target, contents.Error);
    case TState::Corrupt:
        if (!KeepCopyAside(*target)) {
            return Failure(*target);
        }
        changed = true;
        break;
    case TState::Missing:
    case TState::Loaded:
        break;
    }
    // The cache lets go of the hive while it changes; when no one else holds
    // it, it is changed in place rather than copied. A change that changes
    // nothing leaves it as it was, and the cache gets it back.
    std::optional<HiveCache::TEntry> kept = HiveCache::Take();
    if (kept) {
        kept->Hive.reset();
    }
    std::shared_ptr<const THive> loaded = std::move(contents.Hive);
    std::shared_ptr<THive> hive = loaded.use_count() == 1 ? std::const_pointer_cast<THive>(loaded)
                                                          : std::make_shared<THive>(*loaded);
    changed = change(*hive) || changed;
    if (!changed) {
        if (kept) {
            kept->Hive = std::move(loaded);
            HiveCache::Put(std::move(*kept));
        }
        return {};
    }
    loaded.reset();
    kept.reset();
    // Only a write leaves new files beside the hive, so only a write clears
    // those of writers that died before their rename.
    RemoveLeftovers(*target);
    // The text goes to the new file a piece at a time, its digest made on
    // the way: the text of a large hive never stands whole in memory.
    HiveCache::TDigester digester;
    std::optional<TNewFile> newFile =
        WriteNewFile(*target, [&hive, &digester](const TPieceWriter& write) {
            return FormatHive(*hive, [&](QByteArrayView piece) {
                digester.Add(piece);
                return write(piece);
            });
        });
    if (!newFile) {
        return Failure(*target);
    }
    if (BeforeReplaceHook() && !BeforeReplaceHook()(newFile->Name)) {
        return Failure(*target, ECANCELED);
    }
    const std::optional<struct stat> written = ReplaceWithNewFile(*newFile, *target);
    if (!written) {
        return Failure(*target);
    }
    // Just written, so not yet settled: the next look reads the text again.
    HiveCache::Keep(FPath, digester.Result(), {std::move(hive), nullptr}, *written, *written,
                    written->st_mtim);
    return {};
}

THiveFile::TBeforeReplaceHook THiveFile::SetBeforeReplaceHook(TBeforeReplaceHook hook) {
    TBeforeReplaceHook old = std::move(BeforeReplaceHook());
    BeforeReplaceHook() = std::move(hook);
    return old;
}
