// SPDX-License-Identifier: MIT
#include "registry/linux/HiveCache.h"

#include "core/linux/OpenRegularDescriptor.h"

#include <QCryptographicHash>
#include <cerrno>
#include <mutex>
#include <unistd.h>
#include <utility>

namespace {
// Longer than the coarsest clock a file system stamps times with.
constexpr time_t SettledSeconds = 3;

using HiveCache::TEntry;

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The change time is compared too because a program can set the modification time back, but doing
// so moves the change time.
bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           SameTime(a.st_mtim, b.st_mtim) && SameTime(a.st_ctim, b.st_ctim);
}

// Held around each use of Entry(). It is not recursive, so a function that holds it must not call
// another that takes it.
std::mutex& Guard() {
    static std::mutex guard;
    return guard;
}

// There is one slot for the whole process, so keeping a hive for a second path drops the first.
std::optional<TEntry>& Entry() {
    static std::optional<TEntry> entry;
    return entry;
}
} // namespace

void HiveCache::TDigester::Add(QByteArrayView piece) {
    FHash.addData(piece);
    FSize += piece.size();
}

// The three bytes "abc" give "3:" followed by the 32 raw bytes of the hash, so the result is not
// printable text.
QByteArray HiveCache::TDigester::Result() const {
    // The size leads, so texts of two sizes never compare equal.
    return QByteArray::number(FSize) + ':' + FHash.result();
}

QByteArray HiveCache::Digest(const QByteArray& text) {
    TDigester digester;
    digester.Add(text);
    return digester.Result();
}

std::optional<QByteArray> HiveCache::FileDigest(const QString& path) {
    int error = 0;
    const TFileDescriptor fd = OpenRegularDescriptor(path, error);
    if (!fd) {
        return std::nullopt;
    }
    TDigester digester;
    char piece[64 * 1024];
    for (;;) {
        const ssize_t count = ::read(fd.Get(), piece, sizeof piece);
        if (count < 0) {
            // A signal came before any byte was read, so the same read is simply tried again.
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        if (count == 0) {
            break;
        }
        digester.Add(QByteArrayView(piece, count));
    }
    return digester.Result();
}

bool HiveCache::Holds(const QString& path) {
    const std::lock_guard lock(Guard());
    return Entry() && Entry()->Path == path;
}

std::optional<HiveCache::TKept> HiveCache::Find(const QString& path, const struct stat& now) {
    const std::lock_guard lock(Guard());
    const std::optional<TEntry>& entry = Entry();
    // An entry that is not settled misses here even when the state matches; Load then compares
    // digests through FindText.
    if (!entry || entry->Path != path || !entry->Settled || !SameFile(entry->File, now)) {
        return std::nullopt;
    }
    // The copied pointers keep the hive alive after the lock is released, and make Update copy it
    // rather than change it under a reader.
    return TKept{entry->Hive, entry->Faults};
}

std::optional<HiveCache::TKept> HiveCache::FindText(const QString& path, const QByteArray& digest) {
    const std::lock_guard lock(Guard());
    const std::optional<TEntry>& entry = Entry();
    if (!entry || entry->Path != path || entry->TextDigest != digest) {
        return std::nullopt;
    }
    return TKept{entry->Hive, entry->Faults};
}

std::optional<TEntry> HiveCache::Take() {
    const std::lock_guard lock(Guard());
    // The slot stays empty until Put or Keep, so an update that fails midway makes the next Load
    // read the file.
    return std::exchange(Entry(), std::nullopt);
}

void HiveCache::Put(TEntry entry) {
    const std::lock_guard lock(Guard());
    Entry() = std::move(entry);
}

// With a read begun at second 100, a file modified at 96 is settled (4 > 3) and one modified at 97
// is not. Update passes the file's own modification time as readBegan, so the difference is 0 and
// its entry starts unsettled.
void HiveCache::Keep(const QString& path, QByteArray digest, TKept kept, const struct stat& before,
                     const struct stat& after, const timespec& readBegan) {
    // Any write sets the time of last modification to the clock's present
    // tick; one that is long past cannot come round again.
    const bool settled =
        SameFile(before, after) && readBegan.tv_sec - after.st_mtim.tv_sec > SettledSeconds;
    const std::lock_guard lock(Guard());
    // The old entry goes first, so that two large hives are never kept at once.
    Entry().reset();
    Entry() = TEntry{
        path, after, settled, std::move(digest), std::move(kept.Hive), std::move(kept.Faults)};
}
