#pragma once

#include <QByteArray>
#include <QString>

// The bytes of a file; a null array when it cannot be read.
QByteArray ReadFileBytes(const QString& path);

// Puts a file in place as a person or another program would: the folders on
// the way are made first, and an existing file is replaced. False when the
// bytes did not all reach the file.
bool WriteFileBytes(const QString& path, const QByteArray& data);
