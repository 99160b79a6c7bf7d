#include "core/SysUtils.h"

#include <QFile>
#include <sys/stat.h>

bool FileExists(const QString& fileName) {
    if (fileName.isEmpty()) {
        return false;
    }
    struct stat info {};
    if (::stat(QFile::encodeName(fileName).constData(), &info) != 0) {
        return false;
    }
    return !S_ISDIR(info.st_mode);
}
