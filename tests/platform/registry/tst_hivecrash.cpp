// SPDX-License-Identifier: MIT
#include "registry/HiveText.h"
#include "registry/Registry.h"
#include "support/TempConfigHome.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QtEndian>
#include <QtTest>
#include <csignal>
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
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < 5; ++i) {
            WriteRound(0);
        }
        // Kill anywhere from before the write starts to a while after it
        // would have ended.
        const qint64 window = std::max<qint64>(timer.nsecsElapsed() / 5 / 1000 * 2, 2000);
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        qInfo("kill window %lld us, seed %u", window, seed);

        int oldFiles = 0;
        int newFiles = 0;
        int halfWay = 0;
        for (int round = 1; round <= 150; ++round) {
            const QByteArray before = home.ReadHive();
            int go[2];
            QVERIFY(::pipe(go) == 0);
            const pid_t writer = ::fork();
            QVERIFY(writer >= 0);
            if (writer == 0) {
                char byte = 0;
                ::close(go[1]);
                if (::read(go[0], &byte, 1) == 1) {
                    WriteRound(round);
                }
                ::_exit(0);
            }
            ::close(go[0]);
            QVERIFY(::write(go[1], "g", 1) == 1);
            ::usleep(static_cast<useconds_t>(random.bounded(window)));
            ::kill(writer, SIGKILL);
            ::waitpid(writer, nullptr, 0);
            ::close(go[1]);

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
};

QTEST_GUILESS_MAIN(TestHiveCrash)
#include "tst_hivecrash.moc"
