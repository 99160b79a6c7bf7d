// SPDX-License-Identifier: MIT
#pragma once

#include "core/linux/FileDescriptor.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>

// One statistics file, read whole at every reading. A file of the proc file
// system stays open between readings and is read again from its start with
// pread(2): one system call a reading instead of three, and no allocation. Any
// other file (captured samples, or a sample bind-mounted over /proc/stat) is
// opened anew each time, since it may have been replaced in the meantime.
class TProcFile {
public:
    explicit TProcFile(QString path);

    // The file's contents, valid until the next reading; nothing (a null
    // view) when the file cannot be opened or read.
    QByteArrayView Read();
    // The contents for one of the figures the file holds (a number below
    // 32): each figure takes a reading once, and the first that asks again
    // makes a new one. A tick that shows several figures of one file so
    // reads it once whatever their number, and every tick sees the file as
    // it is then. A failed reading is not kept.
    QByteArrayView ReadFor(unsigned figure);
    // Whether the file is kept open on the proc file system.
    bool Kept() const { return static_cast<bool>(FKept); }

private:
    QString FPath;
    TFileDescriptor FKept{-1};
    QByteArray FBuffer;
    // The last reading, null when none is kept, and the figures it served.
    QByteArrayView FReading;
    std::uint32_t FServed = 0;
};
