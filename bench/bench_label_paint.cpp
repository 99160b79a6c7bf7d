// SPDX-License-Identifier: MIT
// One paint of a digit label showing six glyphs with the shipped strip, as the
// memory figure of the strip is painted on every timer tick: the off-screen
// row is made, filled, six cells copied in, cut, and drawn in one go.

#include "BMPLabel.h"
#include "BenchMain.h"
#include "forms/Application.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>

static void BM_LabelPaint(benchmark::State& state) {
    QWidget form;
    form.resize(210, 18);
    TBitmapLabel label(&form);
    label.SetBounds(104, 0, 54, 18);
    RestoreBitmapLabel(&label, QStringLiteral(":/artwork/glyphs.bmp"),
                       QStringLiteral("0123456789,."), QStringLiteral("456789"));
    QImage target(54, 18, QImage::Format_RGB32);
    // The first paint may still size the label; the measured ones change nothing.
    label.render(&target);

    for (auto _ : state) {
        label.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_LabelPaint);

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv);
}
