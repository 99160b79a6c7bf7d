// One sampling tick of the monitor window (two open-read-close cycles on the
// statistics key, the formatting and the two captions) beside the floor: a
// bare read of /proc/stat and /proc/meminfo, measured in the same run so the
// tick is read as a ratio to what the kernel alone costs.

#include "BenchMain.h"
#include "Startup.h"
#include "UMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

namespace {
void ReadWhole(const char* path) {
    char buffer[16384];
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
    ::close(fd);
}
} // namespace

static void BM_Floor_ReadProcFiles(benchmark::State& state) {
    for (auto _ : state) {
        ReadWhole("/proc/stat");
        ReadWhole("/proc/meminfo");
    }
}
BENCHMARK(BM_Floor_ReadProcFiles);

// The forms are made once, by the program's own start-up, before any
// benchmark runs: the library may call a benchmark function several times.
static void BM_Tick(benchmark::State& state) {
    for (auto _ : state) {
        FMain->Timer1Timer(FMain->Timer1);
    }
}
BENCHMARK(BM_Tick);

int main(int argc, char** argv) {
    // The settings the start-up reads come from an empty folder of our own.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    return RunBenchmarks(argc, argv, [] { return StartUp(); });
}
