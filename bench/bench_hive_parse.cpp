// SPDX-License-Identifier: MIT
// The settings file at 10 MB, in each shape a file can take (many values in
// one key, many short value lines, many keys, one long value continued over
// thousands of lines, the same without the commas between its bytes, which
// does not parse, one long string, keys 512 levels deep): reading and
// parsing it, and the program's own read and write of it through the
// registry, beside the floor: reading the same file's bytes, measured in the
// same run, so that each figure is read as a ratio to what the kernel alone
// costs.
//
// "bench_hive_parse --fresh" instead measures each shape in a process of its
// own, as a start and a close of the program meet it: the time of the first
// read and of the first write through the registry, and the growth of the
// peak memory of the process over what it used before, beside the file's
// size. Times are given as the processor time the process took, which a busy
// machine does not stretch, and as the time that passed.

#include "BenchMain.h"
#include "core/linux/ReadWholeFile.h"
#include "registry/HiveText.h"
#include "registry/Registry.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {
constexpr qsizetype Size = 10 * 1024 * 1024;
const QString Key = QStringLiteral("Software\\qel\\RIREzura");

enum TShape {
    ManyValues,
    ShortValues,
    ManyKeys,
    LongHex,
    HexNoCommas,
    LongString,
    DeepKeys,
    ShapeCount
};
const char* const ShapeNames[] = {"ManyValues",  "ShortValues", "ManyKeys", "LongHex",
                                  "HexNoCommas", "LongString",  "DeepKeys"};

QByteArray Text(TShape shape) {
    QByteArray text = "REGEDIT4\n\n";
    text.reserve(Size + 4096);
    const QByteArray section = "[HKEY_CURRENT_USER\\Software\\qel\\RIREzura]\n";
    switch (shape) {
    case ManyValues:
        text += section;
        for (int i = 0; text.size() < Size; ++i) {
            text += "\"Value" + QByteArray::number(i) + "\"=dword:0000002a\n";
        }
        break;
    case ShortValues:
        // The shortest line a value can have, so the most values a file holds.
        text += section;
        for (int i = 0; text.size() < Size; ++i) {
            text += '"' + QByteArray::number(i, 36) + "\"=\"\"\n";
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
    case HexNoCommas:
        // A byte a line, each line continued without the comma that would
        // end its byte: one value that does not parse.
        text += section + "\"Data\"=hex:00";
        while (text.size() < Size) {
            text += "\\\n  00";
        }
        text += '\n';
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
    case ShapeCount:
        break;
    }
    return text;
}

void WriteFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
        qFatal("cannot write %s", qPrintable(path));
    }
}

// The shape's file, written once into a folder of its own.
QString File(TShape shape) {
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("shape%1.reg").arg(shape));
    if (!QFile::exists(path)) {
        WriteFile(path, Text(shape));
    }
    return path;
}

// A config home whose settings file has the shape.
class TShapeHome {
public:
    explicit TShapeHome(TShape shape) {
        QDir(FFolder.path()).mkpath(QStringLiteral("lumetta"));
        WriteFile(FFolder.filePath(QStringLiteral("lumetta/user.reg")), Text(shape));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(FFolder.path()));
    }
    QString HivePath() const { return FFolder.filePath(QStringLiteral("lumetta/user.reg")); }

private:
    QTemporaryDir FFolder;
};

void Shapes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"shape"});
    for (int shape = 0; shape < ShapeCount; ++shape) {
        b->Arg(shape);
    }
    b->Unit(benchmark::kMillisecond);
}

// A figure of this process from /proc/self/status, in kB.
long StatusKb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLong();
        }
    }
    return -1;
}

// Starts the peak over again at what the process holds now.
void ResetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1) {
        qWarning("cannot reset the peak memory; it includes making the file");
    }
}

// The processor time of this process so far, in milliseconds.
double ProcessorMs() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// One shape in this process, as a start and a close meet it.
int FreshRun(TShape shape) {
    const TShapeHome home(shape);
    const double megabytes = double(QFile(home.HivePath()).size()) / (1024 * 1024);
    ResetPeak();
    const long base = StatusKb("VmRSS:");
    TRegistry reg;
    QElapsedTimer clock;
    clock.start();
    double processor = ProcessorMs();
    // The first open reads and parses the whole file.
    reg.OpenKey(Key, false);
    reg.CloseKey();
    const double readMs = double(clock.nsecsElapsed()) / 1e6;
    const double readCpu = ProcessorMs() - processor;
    const long readPeak = StatusKb("VmHWM:");
    clock.restart();
    processor = ProcessorMs();
    // The close's first value: the key made where the file has none, then
    // the value written.
    if (!reg.OpenKey(Key, true)) {
        std::printf("%s: the key cannot be made\n", ShapeNames[shape]);
        return 1;
    }
    reg.WriteInteger(QStringLiteral("FMain->Left"), 100);
    const double writeMs = double(clock.nsecsElapsed()) / 1e6;
    const double writeCpu = ProcessorMs() - processor;
    const long writePeak = StatusKb("VmHWM:");
    const auto times = [megabytes, base](long peakKb) {
        return double(peakKb - base) / 1024 / megabytes;
    };
    std::printf("%-11s %5.2f MB  read %6.0f ms cpu (%6.0f ms passed), peak %4.1fx the file;  "
                "write %6.0f ms cpu (%6.0f ms passed), peak %4.1fx\n",
                ShapeNames[shape], megabytes, readCpu, readMs, times(readPeak), writeCpu, writeMs,
                times(writePeak));
    return 0;
}

// Each shape in a fresh copy of this program.
int FreshRuns(const char* program) {
    int failed = 0;
    for (int shape = 0; shape < ShapeCount; ++shape) {
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedChannels);
        run.start(QFile::decodeName(program), {QStringLiteral("--fresh-shape=%1").arg(shape)});
        if (!run.waitForFinished(-1) || run.exitCode() != 0) {
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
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
        const TParsedHive parsed = ParseHiveText(ReadWholeFile(path).Data);
        if (parsed.Faults.has_value() != (state.range(0) == HexNoCommas)) {
            state.SkipWithError("the file parses otherwise than its shape says");
            break;
        }
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}
BENCHMARK(BM_ReadAndParse)->Apply(Shapes);

// One value written through the registry into a file of the shape, as each
// of the six writes of a close does: lock, look at the file again, change,
// write a new file, sync it and rename it over the old one.
static void BM_RegistryWrite(benchmark::State& state) {
    const TShapeHome home(static_cast<TShape>(state.range(0)));
    TRegistry reg;
    if (!reg.OpenKey(Key, true)) {
        state.SkipWithError("the key cannot be made");
        return;
    }
    int value = 0;
    for (auto _ : state) {
        reg.WriteInteger(QStringLiteral("FMain->Left"), ++value);
    }
    state.SetBytesProcessed(state.iterations() * QFile(home.HivePath()).size());
}
BENCHMARK(BM_RegistryWrite)->Apply(Shapes);

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--fresh") == 0) {
            return FreshRuns(argv[0]);
        }
        if (std::strncmp(argv[i], "--fresh-shape=", 14) == 0) {
            const int shape = std::atoi(argv[i] + 14);
            return shape >= 0 && shape < ShapeCount ? FreshRun(static_cast<TShape>(shape)) : 2;
        }
    }
    return RunBenchmarks(argc, argv);
}
