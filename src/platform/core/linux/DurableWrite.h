#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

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

// The new contents as a complete, synced file beside path, named with the
// prefix and this process's id, with the permissions path has (a new file
// gets the umask's); its name, or nothing when it could not be written.
std::optional<QString> WriteNewFile(const QString& path, const QByteArray& data);

// Renames the new file over path and syncs the folder. A new file that could
// not be renamed is removed.
bool ReplaceWithNewFile(const QString& newFile, const QString& path);
