// SPDX-License-Identifier: MIT
#include "stats/PerfStats.h"

#include "stats/linux/ProcFile.h"
#include "stats/linux/ProcMeminfo.h"
#include "stats/linux/ProcStat.h"

#include <QFile>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The figures read from /proc/meminfo, which share one reading a tick.
enum TMeminfoFigure : unsigned {
    MeminfoFreePages,
};

// A figure of /proc/meminfo, by its key, in pages; nothing when the file or
// the line cannot be read.
std::optional<std::int32_t> MeminfoPages(TProcFile& meminfo, TMeminfoFigure figure,
                                         QByteArrayView key) {
    const QByteArrayView file = meminfo.ReadFor(figure);
    if (file.isNull()) {
        return std::nullopt;
    }
    const std::optional<std::uint64_t> kb = ParseMeminfoKb(file, key);
    if (!kb) {
        return std::nullopt;
    }
    return FreePagesFromKb(*kb, ::sysconf(_SC_PAGESIZE));
}

std::unique_ptr<TPerfStats>& ProcessSource() {
    static std::unique_ptr<TPerfStats> source;
    return source;
}
} // namespace

// /proc/stat and /proc/meminfo rather than sysinfo(2): containers (lxcfs)
// virtualise these two files but not the system call.
TPerfStats::TPerfStats(QString sourceFolder)
    : FSourceFolder(std::move(sourceFolder)),
      FStatFile(std::make_unique<TProcFile>(FSourceFolder + QStringLiteral("/stat"))),
      FMeminfoFile(std::make_unique<TProcFile>(FSourceFolder + QStringLiteral("/meminfo"))) {}

TPerfStats::~TPerfStats() = default;

bool TPerfStats::Available() const {
    // Files kept open on the proc file system go on giving the figures
    // whatever happens to the folder's name, and asking it again at every
    // refresh would cost a system call each time.
    if (FStatFile->Kept() && FMeminfoFile->Kept()) {
        return true;
    }
    struct stat info {};
    return ::stat(QFile::encodeName(FSourceFolder).constData(), &info) == 0 &&
           S_ISDIR(info.st_mode);
}

QString TPerfStats::DefaultSourceFolder() {
    return QStringLiteral("/proc");
}

std::optional<std::int32_t> TPerfStats::ProcessorUsage(bool start) {
    const QByteArrayView file = FStatFile->Read();
    if (file.isNull()) {
        return std::nullopt;
    }
    const std::optional<TCpuTimes> now = ParseCpuTimes(file);
    if (!now) {
        return std::nullopt;
    }
    const TCpuTimes since = start || !FBaseline ? TCpuTimes{} : *FBaseline;
    FLastPercent = CpuUsagePercent(since, *now, FLastPercent);
    FBaseline = now;
    return FLastPercent;
}

std::optional<std::int32_t> TPerfStats::FreePages() {
    return MeminfoPages(*FMeminfoFile, MeminfoFreePages, "MemFree:");
}

TPerfStats& TPerfStats::Process() {
    if (!ProcessSource()) {
        ProcessSource() = std::make_unique<TPerfStats>();
    }
    return *ProcessSource();
}

QString TPerfStats::SetProcessSourceFolder(const QString& folder) {
    const QString old = Process().SourceFolder();
    ProcessSource() = std::make_unique<TPerfStats>(folder);
    return old;
}
