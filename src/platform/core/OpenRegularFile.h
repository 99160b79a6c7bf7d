// SPDX-License-Identifier: MIT
#pragma once

#include <QFile>
#include <QString>

// Opens a file for reading, but only a regular file or one of the program's
// own resources. Opening a FIFO waits for a writer and reading a device or a
// socket may never end, so anything else is refused at once, without a
// blocking call. False when the file is not one of these or cannot be opened.
bool OpenRegularFile(QFile& file, const QString& path);
