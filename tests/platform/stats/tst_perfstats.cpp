// SPDX-License-Identifier: MIT
#include "core/Exception.h"
#include "registry/Registry.h"
#include "stats/PerfCounters.h"
#include "stats/PerfStats.h"
#include "stats/linux/ProcFile.h"
#include "support/Files.h"
#include "support/TempConfigHome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>
#include <unistd.h>

namespace {
const QString Usage = QStringLiteral("KERNEL\\RIREzura");
const QString FreePages = QStringLiteral("VMM\\cpgFree");

QString Fixture(const QString& name) {
    return QStringLiteral(LUMETTA_FIXTURES "/") + name;
}

TCpuTimes Times(std::initializer_list<std::uint64_t> ticks) {
    TCpuTimes times;
    std::copy(ticks.begin(), ticks.end(), times.Ticks.begin());
    return times;
}

// One reading through the registry, as the monitor takes it: open the key
// under HKEY_DYN_DATA, read 4 bytes, close.
std::int32_t Reading(const QString& key, const QString& name) {
    TRegistry reg;
    reg.SetRootKey(HKEY_DYN_DATA);
    if (!reg.OpenKey(QStringLiteral("PerfStats\\") + key, false)) {
        throw std::runtime_error("key did not open");
    }
    unsigned char bytes[4] = {0, 0, 0, 0};
    const int count = reg.ReadBinaryData(name, bytes, sizeof bytes);
    if (count != 4) {
        throw std::runtime_error("not 4 bytes");
    }
    return static_cast<std::int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 |
                                     std::uint32_t(bytes[3]) << 24);
}

qint64 PagesOf(qint64 kb) {
    return kb * 1024 / ::sysconf(_SC_PAGESIZE);
}
} // namespace

Q_DECLARE_METATYPE(TCpuTimes)

class TestPerfStats : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { TPerfStats::SetProcessSourceFolder(TPerfStats::DefaultSourceFolder()); }

    void cpuUsagePercent_data() {
        QTest::addColumn<TCpuTimes>("before");
        QTest::addColumn<TCpuTimes>("after");
        QTest::addColumn<int>("previous");
        QTest::addColumn<int>("percent");
        const TCpuTimes zero;
        QTest::newRow("all idle") << zero << Times({0, 0, 0, 100}) << 50 << 0;
        QTest::newRow("all busy") << zero << Times({40, 10, 50, 0}) << 0 << 100;
        QTest::newRow("iowait is idle") << zero << Times({25, 0, 0, 50, 25}) << 0 << 25;
        QTest::newRow("irq, softirq and steal are busy")
            << zero << Times({0, 0, 0, 70, 0, 10, 10, 10}) << 0 << 30;
        QTest::newRow("half rounds up") << zero << Times({1, 0, 0, 7}) << 0 << 13;
        QTest::newRow("below half rounds down") << zero << Times({1, 0, 0, 2}) << 0 << 33;
        QTest::newRow("above half rounds up") << zero << Times({2, 0, 0, 1}) << 0 << 67;
        QTest::newRow("difference, not totals")
            << Times({1000, 0, 0, 0}) << Times({1000, 0, 0, 100}) << 0 << 0;
        QTest::newRow("no time passed keeps the previous figure")
            << Times({5, 5, 5, 5}) << Times({5, 5, 5, 5}) << 42 << 42;
        QTest::newRow("a counter going back counts as no change")
            << Times({500, 0, 0, 500}) << Times({100, 0, 0, 600}) << 0 << 0;
        QTest::newRow("every counter going back keeps the previous figure")
            << Times({500, 0, 0, 500}) << Times({1, 0, 0, 1}) << 77 << 77;
        const std::uint64_t huge = ~std::uint64_t(0);
        QTest::newRow("counters near the 64-bit limit")
            << zero << Times({huge, huge, huge, huge, huge, huge, huge, huge}) << 0 << 75;
        QTest::newRow("busy near the 64-bit limit")
            << zero << Times({huge - 1, 0, 0, 1}) << 0 << 100;
    }
    void cpuUsagePercent() {
        QFETCH(TCpuTimes, before);
        QFETCH(TCpuTimes, after);
        QFETCH(int, previous);
        QFETCH(int, percent);
        QCOMPARE(CpuUsagePercent(before, after, previous), percent);
    }

    void freePagesFromKb_data() {
        QTest::addColumn<quint64>("kb");
        QTest::addColumn<qint64>("pageSize");
        QTest::addColumn<qint64>("pages"); // -1: no figure
        QTest::newRow("4 KiB pages") << quint64(1048576) << qint64(4096) << qint64(262144);
        QTest::newRow("64 KiB pages") << quint64(1048576) << qint64(65536) << qint64(16384);
        QTest::newRow("part of a page is not a page") << quint64(7) << qint64(4096) << qint64(1);
        QTest::newRow("nothing free") << quint64(0) << qint64(4096) << qint64(0);
        QTest::newRow("more pages than a signed 32-bit number holds")
            << (quint64(1) << 40) << qint64(4096) << qint64(INT32_MAX);
        QTest::newRow("largest kB figure") << ~quint64(0) << qint64(4096) << qint64(INT32_MAX);
        QTest::newRow("no page size") << quint64(1024) << qint64(0) << qint64(-1);
    }
    void freePagesFromKb() {
        QFETCH(quint64, kb);
        QFETCH(qint64, pageSize);
        QFETCH(qint64, pages);
        const std::optional<std::int32_t> result = FreePagesFromKb(kb, pageSize);
        QCOMPARE(result ? qint64(*result) : qint64(-1), pages);
    }

    // The shapes /proc/stat and /proc/meminfo come in, read the way the
    // monitor reads them: the first reading under StartStat, since boot.
    void readingsFromCapturedFiles_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("usage");
        QTest::addColumn<qint64>("freePages");
        QTest::newRow("four fields, as old kernels list them")
            << "proc/fields4" << 20 << PagesOf(1048576);
        QTest::newRow("eight fields") << "proc/fields8" << 37 << PagesOf(1048576);
        // Counting guest time again would give 43.
        QTest::newRow("ten fields, guest time inside user time")
            << "proc/fields10" << 37 << PagesOf(1048576);
        QTest::newRow("no newline at the end, key lines last")
            << "proc/no-final-newline" << 75 << PagesOf(2048);
        QTest::newRow("lines longer than the first read buffer")
            << "proc/long-lines" << 40 << PagesOf(524288);
    }
    void readingsFromCapturedFiles() {
        QFETCH(QString, folder);
        QFETCH(int, usage);
        QFETCH(qint64, freePages);
        TPerfStats::SetProcessSourceFolder(Fixture(folder));
        QCOMPARE(Reading(QStringLiteral("StartStat"), Usage), usage);
        QCOMPARE(qint64(Reading(QStringLiteral("StatData"), FreePages)), freePages);
    }

    // A missing figure is an error of the read, not a made-up number: a 0
    // would show on the strip as if the machine were idle or out of memory.
    void missingFiguresRaiseTheReadError_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::newRow("no aggregate cpu line") << "proc/missing-lines" << Usage;
        QTest::newRow("no MemFree line") << "proc/missing-lines" << FreePages;
        QTest::newRow("a cpu line with a field that is no number")
            << "proc/garbled-cpu-line" << Usage;
        // A source folder without the files; a missing folder has no keys at all.
        QTest::newRow("no stat file") << "proc" << Usage;
        QTest::newRow("no meminfo file") << "proc" << FreePages;
    }
    void missingFiguresRaiseTheReadError() {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        TPerfStats::SetProcessSourceFolder(Fixture(folder));
        unsigned char bytes[4] = {0xEE, 0xEE, 0xEE, 0xEE};
        TRegistry reg;
        reg.SetRootKey(HKEY_DYN_DATA);
        QVERIFY(reg.OpenKey(QStringLiteral("PerfStats\\StatData"), false));
        try {
            reg.ReadBinaryData(name, bytes, sizeof bytes);
            QFAIL("no error");
        } catch (const ERegistryException& error) {
            QCOMPARE(error.Message(), QStringLiteral("'%1' の取得に失敗しました").arg(name));
        }
        QCOMPARE(bytes[0], 0xEE);
    }

    // Successive readings of changing counters; each step names the key it
    // reads under and the figure it must give.
    void usageOverSuccessiveReadings_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("steps"); // "<key> <sample> <percent>"
        QTest::newRow("since boot, then since the previous reading")
            << "delta" << QStringList{"StartStat 1 20", "StatData 2 50", "StopStat 3 0"};
        QTest::newRow("a reading without a start is taken since boot")
            << "delta" << QStringList{"StatData 1 20", "StatData 2 50"};
        QTest::newRow("a new start counts from boot again")
            << "delta" << QStringList{"StartStat 1 20", "StatData 2 50", "StartStat 2 25"};
        QTest::newRow("no time passed repeats the figure")
            << "zero-delta"
            << QStringList{"StartStat 1 40", "StatData 2 40", "StatData 3 100", "StatData 4 100"};
        QTest::newRow("one counter going back counts as no change")
            << "backwards" << QStringList{"StartStat 1 20", "StatData 2 50", "StatData 3 100"};
        QTest::newRow("all counters restarting repeats the figure, then goes on")
            << "restarted" << QStringList{"StartStat 1 20", "StatData 2 20", "StatData 3 50"};
        QTest::newRow("all zero, then iowait idle and steal busy")
            << "iowait-and-steal"
            << QStringList{"StartStat 1 0", "StatData 2 25", "StatData 3 100"};
    }
    void usageOverSuccessiveReadings() {
        QFETCH(QString, folder);
        QFETCH(QStringList, steps);
        QTemporaryDir live;
        QVERIFY(live.isValid());
        TPerfStats::SetProcessSourceFolder(live.path());
        for (const QString& step : steps) {
            const QStringList parts = step.split(QLatin1Char(' '));
            const QString sample =
                Fixture(QStringLiteral("proc-seq/%1/stat.%2").arg(folder, parts[1]));
            WriteFileBytes(live.filePath(QStringLiteral("stat")), ReadFileBytes(sample));
            QVERIFY2(Reading(parts[0], Usage) == parts[2].toInt(), qPrintable(step));
        }
    }

    // The figures are taken when read, not when the key opens, and each
    // reading moves the baseline.
    void usageIsTakenAtTheRead() {
        QTemporaryDir live;
        QVERIFY(live.isValid());
        TPerfStats::SetProcessSourceFolder(live.path());
        const QString stat = live.filePath(QStringLiteral("stat"));
        WriteFileBytes(stat, ReadFileBytes(Fixture(QStringLiteral("proc-seq/delta/stat.1"))));
        TRegistry reg;
        reg.SetRootKey(HKEY_DYN_DATA);
        QVERIFY(reg.OpenKey(QStringLiteral("PerfStats\\StatData"), false));
        WriteFileBytes(stat, ReadFileBytes(Fixture(QStringLiteral("proc-seq/delta/stat.2"))));
        unsigned char bytes[4] = {};
        QCOMPARE(reg.ReadBinaryData(Usage, bytes, 4), 4);
        QCOMPARE(bytes[0], 25); // stat.2 since boot, not stat.1
    }

    // The figures of one file share a reading: each takes it once, and the
    // first that asks again makes a new one. A tick reads /proc/meminfo once
    // however many of its figures the strip shows, and the next tick sees
    // the file as it is then. The file here is rewritten between the asks,
    // which shows which reading each got.
    void figuresOfOneFileShareAReading() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("meminfo"));
        QVERIFY(WriteFileBytes(path, "first"));
        TProcFile file(path);
        QCOMPARE(file.ReadFor(0), QByteArrayView("first"));
        QVERIFY(WriteFileBytes(path, "second"));
        QCOMPARE(file.ReadFor(1), QByteArrayView("first"));
        QCOMPARE(file.ReadFor(2), QByteArrayView("first"));
        QCOMPARE(file.ReadFor(0), QByteArrayView("second"));
        QCOMPARE(file.ReadFor(1), QByteArrayView("second"));
        // A failed reading is not kept: the next ask reads again.
        QVERIFY(QFile::remove(path));
        QVERIFY(file.ReadFor(1).isNull());
        QVERIFY(WriteFileBytes(path, "third"));
        QCOMPARE(file.ReadFor(1), QByteArrayView("third"));
        QCOMPARE(file.ReadFor(0), QByteArrayView("third"));
    }

    // Each tick's free pages are the file as it is at that tick.
    void freePagesFollowTheFile() {
        QTemporaryDir live;
        QVERIFY(live.isValid());
        TPerfStats::SetProcessSourceFolder(live.path());
        const QString meminfo = live.filePath(QStringLiteral("meminfo"));
        const long pageKb = ::sysconf(_SC_PAGESIZE) / 1024;
        for (int pages : {100, 200, 200, 300}) {
            QVERIFY(WriteFileBytes(meminfo,
                                   "MemFree: " + QByteArray::number(pages * pageKb) + " kB\n"));
            QCOMPARE(Reading(QStringLiteral("StatData"), FreePages), pages);
        }
    }
};

QTEST_GUILESS_MAIN(TestPerfStats)
#include "tst_perfstats.moc"
