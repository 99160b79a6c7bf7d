// One paint of a digit label showing six glyphs with the shipped strip, as the
// memory figure of the strip is painted on every timer tick: the off-screen
// row is made, filled, six cells copied in, cut, and drawn in one go; and the
// steady-state path that draws changed cells at once.

#include "BMPLabel.h"
#include "BenchMain.h"
#include "forms/Application.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>

// The memory figure's label as the strip has it.
static void PlaceLabel(TBitmapLabel& label, const QString& caption) {
    label.SetBounds(104, 0, 54, 18);
    RestoreBitmapLabel(&label, QStringLiteral(":/artwork/glyphs.bmp"),
                       QStringLiteral("0123456789,."), caption);
}

static void BM_LabelPaint(benchmark::State& state) {
    QWidget form;
    form.resize(210, 18);
    TBitmapLabel label(&form);
    PlaceLabel(label, QStringLiteral("456789"));
    QImage target(54, 18, QImage::Format_RGB32);
    // The first paint may still size the label; the measured ones change nothing.
    label.render(&target);

    for (auto _ : state) {
        label.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_LabelPaint);

// The steady state on a window on the screen: a new figure of the same width,
// drawn on the spot into the window's backing store and flushed, only the
// cells that changed (here the last two of six, as a free-memory figure
// changes from one second to the next).
static void BM_LabelSameWidthCaption(benchmark::State& state) {
    QWidget form;
    form.resize(210, 18);
    TBitmapLabel label(&form);
    PlaceLabel(label, QStringLiteral("4,567,89"));
    form.show();
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
    const QString captions[] = {QStringLiteral("4,567,12"), QStringLiteral("4,567,89")};
    int next = 0;
    for (auto _ : state) {
        label.SetCaption(captions[next]);
        next ^= 1;
    }
}
BENCHMARK(BM_LabelSameWidthCaption);

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv);
}
