// SPDX-License-Identifier: MIT
#include "registry/HiveText.h"
#include "registry/Registry.h"
#include "support/Files.h"
#include "support/TempConfigHome.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QtEndian>
#include <QtTest>
#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {
const QString Key = QStringLiteral("Software\\qel\\RIREzura");
const QString RoundName = QStringLiteral("Round");
const QString KeyPath = QStringLiteral("HKEY_CURRENT_USER\\") + Key;

// The one write a writer process makes before it is killed.
void WriteRound(int round) {
    TRegistry reg;
    if (reg.OpenKey(Key, true)) {
        reg.WriteInteger(RoundName, round);
    }
    // A file that does not parse is told here; the test looks at the file.
    reg.TakeTrouble();
}

// The values a handler writes together, as a close writes the settings.
const QStringList Together = {"V1", "V2", "V3", "V4", "V5", "V6"};

// Writes each of them in a cycle of its own and flushes once, as the
// program's close does.
void WriteTogether(int round) {
    TRegistry reg;
    reg.SetLazyWrite(true);
    for (const QString& name : Together) {
        if (reg.OpenKey(Key, true)) {
            reg.WriteInteger(name, round);
            reg.CloseKey();
        }
    }
    reg.Flush();
}

// Runs write(round) in a forked writer and kills it at a random moment of
// the window, in microseconds.
void KillWriterAtRandom(const std::function<void(int)>& write, int round, QRandomGenerator& random,
                        qint64 window) {
    int go[2];
    QVERIFY(::pipe(go) == 0);
    const pid_t writer = ::fork();
    QVERIFY(writer >= 0);
    if (writer == 0) {
        char byte = 0;
        ::close(go[1]);
        if (::read(go[0], &byte, 1) == 1) {
            write(round);
        }
        ::_exit(0);
    }
    ::close(go[0]);
    QVERIFY(::write(go[1], "g", 1) == 1);
    ::usleep(static_cast<useconds_t>(random.bounded(window)));
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
    ::close(go[1]);
}

// How long a forked writer takes here from its fork to its end, as a window
// to kill in: twice the mean of five, and 2 ms at least.
qint64 KillWindow(const std::function<void()>& write) {
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 5; ++i) {
        const pid_t writer = ::fork();
        if (writer == 0) {
            write();
            ::_exit(0);
        }
        ::waitpid(writer, nullptr, 0);
    }
    return std::max<qint64>(timer.nsecsElapsed() / 5 / 1000 * 2, 2000);
}

QByteArray DwordBytes(qint32 value) {
    QByteArray bytes(4, '\0');
    qToLittleEndian<qint32>(value, bytes.data());
    return bytes;
}
} // namespace

class TestHiveCrash : public QObject {
    Q_OBJECT

private slots:
    // Writers killed at random moments of their write, over many rounds: the
    // hive always parses and is the file from before the round or the one
    // the write meant to leave, never a mix, a part or nothing.
    void killedWritersLeaveOldOrNewFile() {
        TTempConfigHome home;
        QVERIFY(home.IsValid());
        // A bulky value makes a write long enough for kills to land inside it.
        const QString bulk(200000, QLatin1Char('b'));
        {
            TRegistry reg;
            QVERIFY(reg.OpenKey(Key, true));
            reg.WriteString(QStringLiteral("Bulk"), bulk);
            reg.WriteInteger(RoundName, 0);
        }
        // Kill anywhere from before the write starts to a while after it
        // would have ended.
        const qint64 window = KillWindow([] { WriteRound(0); });
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        qInfo("kill window %lld us, seed %u", window, seed);

        int oldFiles = 0;
        int newFiles = 0;
        int halfWay = 0;
        for (int round = 1; round <= 150; ++round) {
            const QByteArray before = home.ReadHive();
            KillWriterAtRandom(WriteRound, round, random, window);

            // A new file left beside the hive shows the kill caught the
            // writer half-way.
            if (!home.FolderEntries().filter(QStringLiteral(".tmp-")).isEmpty()) {
                ++halfWay;
            }
            const QByteArray after = home.ReadHive();
            const std::optional<THive> hive = ParseHive(after);
            QVERIFY2(
                hive,
                qPrintable(QStringLiteral("round %1 left a hive that does not parse").arg(round)));
            if (after == before) {
                ++oldFiles;
                continue;
            }
            ++newFiles;
            std::optional<TRegValue> value = hive->FindValue(KeyPath, RoundName);
            QVERIFY(value);
            QByteArray expected(4, '\0');
            qToLittleEndian<qint32>(round, expected.data());
            QCOMPARE(value->Data, expected);
            QCOMPARE(hive->FindValue(KeyPath, QStringLiteral("Bulk"))->Data, bulk.toUtf8());
        }
        qInfo("%d rounds kept the old file (%d of them killed half-way), %d got the new one",
              oldFiles, halfWay, newFiles);

        // The next write clears away whatever the killed writers left.
        WriteRound(1000);
        QCOMPARE(home.FolderEntries(), QStringList({"user.reg", "user.reg.lock"}));
    }

    // A handler's writes held by lazy writing reach the file together: a
    // writer killed at any moment leaves every value from before the round
    // or every value of the round, never some of each.
    void killedHandlersLeaveAllValuesOrNone() {
        TTempConfigHome home;
        QVERIFY(home.IsValid());
        WriteTogether(0);
        const qint64 window = KillWindow([] { WriteTogether(0); });
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        qInfo("kill window %lld us, seed %u", window, seed);
        int missing = 0;
        int torn = 0;
        int mixed = 0;
        int newFiles = 0;
        int last = 0;
        for (int round = 1; round <= 100; ++round) {
            KillWriterAtRandom(WriteTogether, round, random, window);
            if (!QFile::exists(home.HivePath())) {
                ++missing;
                continue;
            }
            const std::optional<THive> hive = ParseHive(home.ReadHive());
            if (!hive) {
                ++torn;
                continue;
            }
            QSet<QByteArray> seen;
            for (const QString& name : Together) {
                const std::optional<TRegValue> value = hive->FindValue(KeyPath, name);
                seen.insert(value ? value->Data : QByteArray());
            }
            if (seen.size() != 1 ||
                (*seen.begin() != DwordBytes(last) && *seen.begin() != DwordBytes(round))) {
                ++mixed;
                continue;
            }
            if (*seen.begin() == DwordBytes(round)) {
                last = round;
                ++newFiles;
            }
        }
        qInfo("%d rounds got the new values; missing %d, torn %d, mixed %d", newFiles, missing,
              torn, mixed);
        QCOMPARE(missing, 0);
        QCOMPARE(torn, 0);
        QCOMPARE(mixed, 0);
    }

    // A writer killed at any moment of its first write over a file that
    // does not parse leaves that file where it was, or the new one that
    // holds what the old one held besides the new value: never no file, as
    // the next start would then take the defaults without a word and the
    // next save drop the other program's key.
    void killedWriterOverACorruptFileLeavesItOrTheNewOne() {
        TTempConfigHome home;
        QVERIFY(home.IsValid());
        const QByteArray bulk(200000, 'b');
        const QByteArray corrupt =
            "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Other]\n\"A\"=\"" + bulk +
            "\"\n\n[HKEY_CURRENT_USER\\Software\\qel\\RIREzura]\n\"Broken\"=dword:zz\n";
        const auto clear = [&home] {
            for (const QString& entry : home.FolderEntries()) {
                if (entry.contains(QStringLiteral(".corrupt-"))) {
                    QFile::remove(home.Folder() + QLatin1Char('/') + entry);
                }
            }
        };
        QVERIFY(home.WriteHive(corrupt));
        const qint64 window = KillWindow([&] {
            home.WriteHive(corrupt);
            WriteRound(0);
            clear();
        });
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        qInfo("kill window %lld us, seed %u", window, seed);
        const QString other = QStringLiteral("HKEY_CURRENT_USER\\Software\\Other");
        int missing = 0;
        int lost = 0;
        int oldFiles = 0;
        int newFiles = 0;
        for (int round = 1; round <= 60; ++round) {
            QVERIFY(home.WriteHive(corrupt));
            clear();
            KillWriterAtRandom(WriteRound, round, random, window);
            if (!QFile::exists(home.HivePath())) {
                ++missing;
                continue;
            }
            const QByteArray after = home.ReadHive();
            if (after == corrupt) {
                ++oldFiles;
                continue;
            }
            const std::optional<THive> hive = ParseHive(after);
            const std::optional<TRegValue> kept =
                hive ? hive->FindValue(other, QStringLiteral("A")) : std::nullopt;
            const std::optional<TRegValue> value =
                hive ? hive->FindValue(KeyPath, RoundName) : std::nullopt;
            if (!kept || kept->Data != bulk || !value || value->Data != DwordBytes(round)) {
                ++lost;
                continue;
            }
            ++newFiles;
            // The original was kept aside, whole, before it was replaced.
            const QStringList aside = home.FolderEntries().filter(QStringLiteral(".corrupt-"));
            QCOMPARE(aside.size(), 1);
            QCOMPARE(ReadFileBytes(home.Folder() + QLatin1Char('/') + aside.first()), corrupt);
        }
        qInfo("%d rounds kept the old file, %d got the new one; missing %d, lost %d", oldFiles,
              newFiles, missing, lost);
        QCOMPARE(missing, 0);
        QCOMPARE(lost, 0);
    }
};

QTEST_GUILESS_MAIN(TestHiveCrash)
#include "tst_hivecrash.moc"
