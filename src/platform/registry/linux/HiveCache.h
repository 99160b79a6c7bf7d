// SPDX-License-Identifier: MIT
#pragma once

#include "registry/Hive.h"

#include <QByteArray>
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
// parsed again.
namespace HiveCache {
// The hive kept for the file, when its state alone proves it unchanged; null
// otherwise.
std::shared_ptr<const THive> Find(const QString& path, const struct stat& now);

// The hive kept for the file, when the file's text is the text it came from.
std::shared_ptr<const THive> FindText(const QString& path, const QByteArray& text);

// Keeps the hive that text gives, given the file's state before and after
// its text was read and the time (CLOCK_REALTIME) just before the first of
// the two. The state proves the file unchanged later only when the two agree
// and the file had last been modified clearly before the read began.
void Keep(const QString& path, QByteArray text, std::shared_ptr<const THive> hive,
          const struct stat& before, const struct stat& after, const timespec& readBegan);

// What the cache keeps: the file's path, its state when read, whether that
// state alone proves the text unchanged, the text and its hive.
struct TEntry {
    QString Path;
    struct stat File {};
    bool Settled = false;
    QByteArray Text;
    std::shared_ptr<const THive> Hive;
};

// Takes the entry out, so that a writer may change its hive in place when no
// one else holds it; a writer that changed nothing puts it back.
std::optional<TEntry> Take();
void Put(TEntry entry);
} // namespace HiveCache
