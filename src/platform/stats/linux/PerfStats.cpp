// SPDX-License-Identifier: MIT
#include "stats/PerfStats.h"

#include "core/linux/ReadWholeFile.h"
#include "stats/linux/ProcMeminfo.h"
#include "stats/linux/ProcStat.h"

#include <QFile>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::unique_ptr<TPerfStats>& ProcessSource() {
    static std::unique_ptr<TPerfStats> source;
    return source;
}
} // namespace

// /proc/stat and /proc/meminfo rather than sysinfo(2): containers (lxcfs)
// virtualise these two files but not the system call.
TPerfStats::TPerfStats(QString sourceFolder) : FSourceFolder(std::move(sourceFolder)) {}

bool TPerfStats::Available() const {
    struct stat info {};
    return ::stat(QFile::encodeName(FSourceFolder).constData(), &info) == 0 &&
           S_ISDIR(info.st_mode);
}

QString TPerfStats::DefaultSourceFolder() {
    return QStringLiteral("/proc");
}

std::optional<std::int32_t> TPerfStats::ProcessorUsage(bool start) {
    const TFileContents file = ReadWholeFile(FSourceFolder + QStringLiteral("/stat"));
    if (!file.Ok()) {
        return std::nullopt;
    }
    const std::optional<TCpuTimes> now = ParseCpuTimes(file.Data);
    if (!now) {
        return std::nullopt;
    }
    const TCpuTimes since = start || !FBaseline ? TCpuTimes{} : *FBaseline;
    FLastPercent = CpuUsagePercent(since, *now, FLastPercent);
    FBaseline = now;
    return FLastPercent;
}

std::optional<std::int32_t> TPerfStats::FreePages() const {
    const TFileContents file = ReadWholeFile(FSourceFolder + QStringLiteral("/meminfo"));
    if (!file.Ok()) {
        return std::nullopt;
    }
    const std::optional<std::uint64_t> kb = ParseMemFreeKb(file.Data);
    if (!kb) {
        return std::nullopt;
    }
    return FreePagesFromKb(*kb, ::sysconf(_SC_PAGESIZE));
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
