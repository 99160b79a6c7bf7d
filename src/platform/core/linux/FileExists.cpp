// SPDX-License-Identifier: MIT
#include "core/SysUtils.h"
#include "core/SystemBytes.h"

#include <sys/stat.h>

// Both tests ask stat(), which follows symbolic links, so a dangling link is neither a file nor a
// directory, while a device or FIFO counts as a file.
bool FileExists(const QString& fileName) {
    if (fileName.isEmpty()) {
        return false;
    }
    struct stat info {};
    if (::stat(ToSystemBytes(fileName).constData(), &info) != 0) {
        return false;
    }
    return !S_ISDIR(info.st_mode);
}

bool DirectoryExists(const QString& name) {
    struct stat info {};
    return !name.isEmpty() && ::stat(ToSystemBytes(name).constData(), &info) == 0 &&
           S_ISDIR(info.st_mode);
}
