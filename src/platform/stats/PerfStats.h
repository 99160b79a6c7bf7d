#pragma once

#include "stats/PerfCounters.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

class TProcFile;

// The live performance statistics behind the HKEY_DYN_DATA root. The
// processor usage is the difference between two readings of the system's
// counters, so the previous reading is state; one source serves the whole
// process, whichever registry object asks, as the system's own collection
// did.
class TPerfStats {
public:
    // The folder the counters are read from: /proc on Linux. Tests give a
    // folder of captured samples instead.
    explicit TPerfStats(QString sourceFolder = DefaultSourceFolder());
    ~TPerfStats();
    static QString DefaultSourceFolder();

    const QString& SourceFolder() const { return FSourceFolder; }
    // Whether the source folder is there at all (a system without /proc has
    // no statistics to open).
    bool Available() const;

    // The processor usage in percent since this source's previous reading,
    // which becomes the new baseline. With start, or when there is no
    // previous reading, the usage is taken since boot. Nothing when the
    // counters cannot be read.
    std::optional<std::int32_t> ProcessorUsage(bool start);

    // The number of free pages of physical memory, at most INT32_MAX.
    // Nothing when the figure cannot be read.
    std::optional<std::int32_t> FreePages();

    // The process's one source.
    static TPerfStats& Process();

    // Replaces the process's source with a fresh one, without a baseline,
    // that reads the given folder. For tests. Returns the old folder.
    static QString SetProcessSourceFolder(const QString& folder);

private:
    QString FSourceFolder;
    // The two files, kept for the source's life so that a reading costs as
    // little as the system allows.
    std::unique_ptr<TProcFile> FStatFile;
    std::unique_ptr<TProcFile> FMeminfoFile;
    std::optional<TCpuTimes> FBaseline;
    int FLastPercent = 0;
};
