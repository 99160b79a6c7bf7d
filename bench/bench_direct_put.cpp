// SPDX-License-Identifier: MIT
// The steady state of the memory figure on a real X server: a new figure of
// the same width whose last two cells changed, drawn the way the strip draws
// it now (the cells copied from the glyph strip into the backing store and
// sent in one PutImage, one write per refresh) beside the way Qt paints the
// same cells (a painter on the backing store, the label's paint, Qt's flush).
// Needs an X display: run it under Xvfb, e.g.
//   xvfb-run -a build/bench/bench_direct_put

#include "BMPLabel.h"
#include "BenchMain.h"
#include "forms/DirectPut.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
// The strip's form and its memory label, shown and exposed.
struct TShownLabel {
    QWidget Form;
    TBitmapLabel* Label = new TBitmapLabel(&Form);

    TShownLabel() {
        Form.resize(210, 18);
        Label->SetBounds(104, 0, 54, 18);
        RestoreBitmapLabel(Label, QStringLiteral(":/artwork/glyphs.bmp"),
                           QStringLiteral("0123456789,."), QStringLiteral("4,567,89"));
        Form.show();
        const QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired() &&
               !(Form.windowHandle() && Form.windowHandle()->isExposed())) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        QCoreApplication::processEvents();
    }
};

std::unique_ptr<TShownLabel> Shown;
} // namespace

static void BM_CellsCopiedAndPut(benchmark::State& state) {
    const QString captions[] = {QStringLiteral("4,567,12"), QStringLiteral("4,567,89")};
    int next = 0;
    for (auto _ : state) {
        const TPutHold hold;
        Shown->Label->SetCaption(captions[next]);
        next ^= 1;
    }
}
BENCHMARK(BM_CellsCopiedAndPut);

static void BM_CellsPaintedAndFlushed(benchmark::State& state) {
    const QRegion cells(36, 0, 18, 18);
    for (auto _ : state) {
        if (!Shown->Label->PaintNow(cells)) {
            state.SkipWithError("the label cannot be painted alone");
            break;
        }
    }
}
BENCHMARK(BM_CellsPaintedAndFlushed);

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "bench_direct_put: needs an X display (xvfb-run -a ...)\n");
        return 1;
    }
    return RunBenchmarks(
        argc, argv,
        [] {
            Shown = std::make_unique<TShownLabel>();
            if (!CanPutWindowPixels(&Shown->Form)) {
                std::fprintf(stderr, "bench_direct_put: this display takes no direct put\n");
                Shown.reset();
                return false;
            }
            return true;
        },
        "xcb", [] { Shown.reset(); });
}
