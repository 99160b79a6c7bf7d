// SPDX-License-Identifier: MIT
#pragma once

#include "core/linux/FileDescriptor.h"

#include <QString>

// Opens a file for reading when it is a regular file, without a call that
// could block: opening a FIFO waits for a writer, and reading a device or a
// socket may never end. The type is looked at before the open, so that no
// device is ever opened, and again on the opened descriptor, so that a file
// swapped for another kind in between cannot slip through. On failure the
// descriptor is invalid and error says why: the system's error number, EISDIR
// for a folder, ENotRegularFile for any other kind of file.
TFileDescriptor OpenRegularDescriptor(const QString& path, int& error);
