#pragma once

#include "forms/Application.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <functional>

// Every benchmark program measures on Qt's offscreen platform with the
// application object in place, as the program's handlers expect. setUp, when
// given, runs once before any benchmark, outside the timed functions; false
// from it ends the program with 1.
inline int RunBenchmarks(int argc, char** argv, const std::function<bool()>& setUp = {}) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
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
    return 0;
}
