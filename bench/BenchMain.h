// SPDX-License-Identifier: MIT
#pragma once

#include "forms/Application.h"

#include <QApplication>
#include <benchmark/benchmark.h>

// Every benchmark program measures on Qt's offscreen platform with the
// application object in place, as the program's handlers expect.
inline int RunBenchmarks(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication qtApplication(qtArgc, argv);
    TApplication application;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
