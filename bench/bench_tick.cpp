// SPDX-License-Identifier: MIT
// One sampling tick of the monitor window (two open-read-close cycles on the
// statistics key, the formatting and the two captions) beside the floor: a
// bare read of /proc/stat and /proc/meminfo, measured in the same run so the
// tick is read as a ratio to what the kernel alone costs.

#include "BenchMain.h"
#include "UMain.h"
#include "UOption.h"
#include "forms/Application.h"

#include <QApplication>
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

static void BM_Tick(benchmark::State& state) {
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    UMain::Reg = std::make_unique<TRegistry>();
    UOption::Reg = std::make_unique<TRegistry>();
    Application->CreateForm(FMain);
    Application->CreateForm(FOption);
    for (auto _ : state) {
        FMain->Timer1Timer(FMain->Timer1);
    }
}
BENCHMARK(BM_Tick);

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv);
}
