// SPDX-License-Identifier: MIT
#include "support/ProcFiles.h"

#include "support/Files.h"

namespace ProcFiles {

// Counters "1 0 0 7" give "cpu  1 0 0 7" and "cpu0 1 0 0 7"; the two spaces follow the kernel's
// aggregate line.
QByteArray Stat(const QByteArray& cpu) {
    return "cpu  " + cpu + "\ncpu0 " + cpu + '\n';
}

QByteArray Meminfo(std::optional<qint64> freeKb) {
    QByteArray text = "MemTotal:       16384000 kB\n";
    if (freeKb) {
        // Pads to nine columns, so 2048 gets five spaces in front; a longer number is kept whole.
        text += "MemFree:        " + QByteArray::number(*freeKb).rightJustified(9) + " kB\n";
    }
    return text;
}

bool WriteStat(const QString& folder, const QByteArray& cpu) {
    return WriteFileBytes(folder + QStringLiteral("/stat"), Stat(cpu));
}

bool WriteMeminfo(const QString& folder, qint64 freeKb) {
    return WriteFileBytes(folder + QStringLiteral("/meminfo"), Meminfo(freeKb));
}

bool Write(const QString& folder, const QByteArray& cpu, qint64 freeKb) {
    // When stat fails, meminfo is not attempted.
    return WriteStat(folder, cpu) && WriteMeminfo(folder, freeKb);
}

} // namespace ProcFiles
