// SPDX-License-Identifier: MIT
#pragma once

#include "core/linux/FileDescriptor.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>

// Replacing a file so that a crash at any moment leaves the old file or the
// new one, never a mix or an empty file: the new contents are written whole
// into a new file beside the old one and synced, the new file is renamed over
// the old one, and the folder is synced so that the rename itself lasts. The
// two halves are apart so that a caller can look at the new file in between.

// Makes a folder's entries durable. Some file systems cannot sync a folder
// at all (EINVAL); that counts as done, as there is nothing better to do.
bool SyncFolder(const QString& folder);

// The start of every new file's name beside path: "<name>.tmp-".
QString NewFilePrefix(const QString& path);

// The file that a write to path replaces: path itself, or the file its
// symbolic links lead to, so that a link to a file kept elsewhere stays a
// link and its target is replaced in its own folder. Nothing for a chain of
// links that does not end, as the kernel gives up after 40.
std::optional<QString> ReplacedFile(const QString& path);

// A complete, synced new file. Its writer holds an exclusive flock() on it
// from the moment it is made until it has replaced the old file; a process
// that dies drops its locks, which is how RemoveLeftovers tells a leftover.
struct TNewFile {
    QString Name;
    std::unique_ptr<TFileDescriptor> File;
};

// The new contents as a new file beside path, named with the prefix and this
// process's id (and a random part when that name is taken), with the permissions path has (a new
// file gets the umask's); nothing when it could not be written, with errno saying why.
std::optional<TNewFile> WriteNewFile(const QString& path, const QByteArray& data);

// The same, with the contents made by produce, which hands them to the
// writer it is given a piece at a time and returns false, with errno set,
// when they cannot be made or written.
using TPieceWriter = std::function<bool(QByteArrayView piece)>;
std::optional<TNewFile> WriteNewFile(const QString& path,
                                     const std::function<bool(const TPieceWriter&)>& produce);

// Renames the new file over path and syncs the folder; the status of the
// file as it now stands at path, or nothing on failure, with errno saying
// why. A new file that could not be renamed is removed.
std::optional<struct stat> ReplaceWithNewFile(TNewFile& newFile, const QString& path);

// Removes the new files beside path that a writer left when it died before
// its rename; those of writers still at work stay.
void RemoveLeftovers(const QString& path);
