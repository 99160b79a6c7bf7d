// SPDX-License-Identifier: MIT
#include "registry/HiveFile.h"

#include "core/linux/DurableWrite.h"
#include "core/linux/FileDescriptor.h"
#include "core/linux/ReadWholeFile.h"
#include "registry/HiveText.h"
#include "registry/linux/HiveCache.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QByteArray Native(const QString& path) {
    return QFile::encodeName(path);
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
    return ::stat(Native(clean).constData(), &info) == 0 && S_ISDIR(info.st_mode);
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
    TFileDescriptor lock(::open(Native(FPath + QStringLiteral(".lock")).constData(),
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
    // Only a write leaves new files beside the hive, so only a write clears
    // those of writers that died before their rename.
    RemoveLeftovers(*target);
    std::optional<TNewFile> newFile = WriteNewFile(*target, *text);
    if (!newFile) {
        return TUpdateResult::Failed;
    }
    if (BeforeReplaceHook() && !BeforeReplaceHook()(newFile->Name)) {
        return TUpdateResult::Failed;
    }
    const std::optional<struct stat> written = ReplaceWithNewFile(*newFile, *target);
    if (!written) {
        return TUpdateResult::Failed;
    }
    // Just written, so not yet settled: the next look reads the text again.
    HiveCache::Keep(FPath, *text, contents.Hive, *written, *written, written->st_mtim);
    return TUpdateResult::Done;
}

THiveFile::TBeforeReplaceHook THiveFile::SetBeforeReplaceHook(TBeforeReplaceHook hook) {
    TBeforeReplaceHook old = std::move(BeforeReplaceHook());
    BeforeReplaceHook() = std::move(hook);
    return old;
}
