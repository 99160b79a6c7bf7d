// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

// The whole contents of a file, read with one read() loop into a buffer that
// grows as needed. That is the only way to get a consistent copy of a /proc
// file, whose size is unknown until it has been read, and it suits the hive
// file as well.
struct TFileContents {
    QByteArray Data;
    int Error = 0; // errno of the failure, 0 on success
    bool Ok() const { return Error == 0; }
};

// Reads a regular file only, and never waits for one of another kind (see
// OpenRegularDescriptor). Refuses files above a limit far beyond any real
// /proc file or hive, so that a runaway file cannot exhaust memory; that
// failure is reported as EFBIG.
TFileContents ReadWholeFile(const QString& path);

// The same loop over an open descriptor, from its offset 0 with pread(2), so
// that a descriptor kept open reads its file anew each time. The buffer keeps
// its capacity from call to call; its size becomes the bytes read. Returns 0
// or the errno of the failure.
int ReadWholeDescriptor(int fd, QByteArray& buffer);
