// SPDX-License-Identifier: MIT
#pragma once

#include "registry/Hive.h"
#include "registry/HiveText.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <ctime>
#include <memory>
#include <optional>
#include <sys/stat.h>

// The last hive this process read or wrote, with the text and the state of
// the file it came from, so that the dozen opens, reads and writes of a start
// or a close do not read and parse the file a dozen times. Every lookup still
// looks at the file on disk, so another process's change is seen at once: a
// writer replaces the file by a rename, which gives it another inode, and an
// edit in place changes its size or its times. Only an edit in place within
// the same tick of the file system's clock as the last change (a jiffy on
// ext4, two seconds on FAT) can leave all of those as they were; for a file
// changed that recently the text is read again and compared, though not
// parsed again. The text is kept as its size and a cryptographic digest
// rather than whole: a large file's text would be as large again.
namespace HiveCache {
// A hive kept, and the lines of its text that did not parse, if any: a file
// with a broken line is read as often as one without.
struct TKept {
    std::shared_ptr<const THive> Hive;
    std::shared_ptr<const THiveTextFaults> Faults;
};

// The hive kept for the file, when its state alone proves it unchanged.
std::optional<TKept> Find(const QString& path, const struct stat& now);

// A text's size and digest, as the cache compares texts; TDigester makes the
// same of a text taken in pieces.
QByteArray Digest(const QByteArray& text);
class TDigester {
public:
    void Add(QByteArrayView piece);
    QByteArray Result() const;

private:
    QCryptographicHash FHash{QCryptographicHash::Blake2b_256};
    qsizetype FSize = 0;
};

// The Digest of a file's text, read a piece at a time, so that a large file
// proven unchanged never stands whole in memory; nothing when it is not a
// regular file or cannot be read.
std::optional<QByteArray> FileDigest(const QString& path);

// Whether a hive is kept for the path at all.
bool Holds(const QString& path);

// The hive kept for the file, when the file's text (by its Digest) is the
// text it came from.
std::optional<TKept> FindText(const QString& path, const QByteArray& digest);

// Keeps the hive that the text of that digest gives, given the file's state before and after
// its text was read and the time (CLOCK_REALTIME) just before the first of
// the two. The state proves the file unchanged later only when the two agree
// and the file had last been modified clearly before the read began.
void Keep(const QString& path, QByteArray digest, TKept kept, const struct stat& before,
          const struct stat& after, const timespec& readBegan);

// What the cache keeps: the file's path, its state when read, whether that
// state alone proves the text unchanged, the text's digest, its hive and its
// broken lines.
struct TEntry {
    QString Path;
    struct stat File {};
    bool Settled = false;
    QByteArray TextDigest;
    std::shared_ptr<const THive> Hive;
    std::shared_ptr<const THiveTextFaults> Faults;
};

// Takes the entry out, so that a writer may change its hive in place when no
// one else holds it; a writer that changed nothing puts it back.
std::optional<TEntry> Take();
void Put(TEntry entry);
} // namespace HiveCache
