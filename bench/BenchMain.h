// SPDX-License-Identifier: MIT
#pragma once

#include "forms/Application.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <functional>

// Every benchmark program measures with the application object in place, as
// the program's handlers expect, on Qt's offscreen platform unless it names
// another. setUp, when given, runs once before any benchmark, outside the
// timed functions; false from it ends the program with 1. tearDown, when
// given, runs after the last benchmark, while the application still exists.
inline int RunBenchmarks(int argc, char** argv, const std::function<bool()>& setUp = {},
                         const char* platform = "offscreen",
                         const std::function<void()>& tearDown = {}) {
    qputenv("QT_QPA_PLATFORM", platform);
    int qtArgc = 1;
    QApplication qtApplication(qtArgc, argv);
    TApplication application;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    if (setUp && !setUp()) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (tearDown) {
        tearDown();
    }
    return 0;
}
