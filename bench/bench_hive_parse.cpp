// SPDX-License-Identifier: MIT
// Reading a settings file of about 1 MB in each shape a file can take (many
// values in one key, many keys, one long value continued over thousands of
// lines, one long string, keys 512 levels deep) beside the floor: reading the
// same file's bytes, measured in the same run, so that parsing is read as a
// ratio to what the kernel alone costs.

#include "BenchMain.h"
#include "core/linux/ReadWholeFile.h"
#include "registry/HiveText.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
constexpr qsizetype Size = 1024 * 1024;

enum TShape { ManyValues, ManyKeys, LongHex, LongString, DeepKeys };

QByteArray Text(TShape shape) {
    QByteArray text = "REGEDIT4\n\n";
    const QByteArray section = "[HKEY_CURRENT_USER\\Software\\qel\\RIREzura]\n";
    switch (shape) {
    case ManyValues:
        text += section;
        for (int i = 0; text.size() < Size; ++i) {
            text += "\"Value" + QByteArray::number(i) + "\"=dword:0000002a\n";
        }
        break;
    case ManyKeys:
        for (int i = 0; text.size() < Size; ++i) {
            text +=
                "[HKEY_CURRENT_USER\\Software\\Key" + QByteArray::number(i) + "]\n\"V\"=\"x\"\n\n";
        }
        break;
    case LongHex:
        text += section + "\"Data\"=hex:";
        while (text.size() < Size) {
            text +=
                "00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,17,\\\n  ";
        }
        text += "ff\n";
        break;
    case LongString:
        text += section + "\"Text\"=\"" + QByteArray(Size, 'x') + "\"\n";
        break;
    case DeepKeys:
        // Keys as deep as a registry's tree goes, 512 levels, each a branch
        // of its own from the top.
        for (int i = 0; text.size() < Size; ++i) {
            text += "[HKEY_CURRENT_USER\\" + QByteArray::number(i) +
                    QByteArray("\\k").repeated(510) + "]\n\"V\"=dword:00000001\n";
        }
        break;
    }
    return text;
}

// The shape's file, written once into a folder of its own.
QString File(TShape shape) {
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("shape%1.reg").arg(shape));
    if (!QFile::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(Text(shape)) < 0) {
            qFatal("cannot write %s", qPrintable(path));
        }
    }
    return path;
}

void Shapes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"shape"});
    for (const TShape shape : {ManyValues, ManyKeys, LongHex, LongString, DeepKeys}) {
        b->Arg(shape);
    }
    b->Unit(benchmark::kMillisecond);
}
} // namespace

static void BM_Floor_ReadFile(benchmark::State& state) {
    const QString path = File(static_cast<TShape>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadWholeFile(path));
    }
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}
BENCHMARK(BM_Floor_ReadFile)->Apply(Shapes);

static void BM_ReadAndParse(benchmark::State& state) {
    const QString path = File(static_cast<TShape>(state.range(0)));
    for (auto _ : state) {
        const std::optional<THive> hive = ParseHive(ReadWholeFile(path).Data);
        if (!hive) {
            state.SkipWithError("the file does not parse");
            break;
        }
        benchmark::DoNotOptimize(hive);
    }
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}
BENCHMARK(BM_ReadAndParse)->Apply(Shapes);

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv);
}
