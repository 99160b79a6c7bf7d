// SPDX-License-Identifier: MIT
// One strip per user and display: the first start opens the channel in the
// user's runtime folder, a later start of the same display reaches it and
// has it bring its window forward, another display does not; a socket left
// by a crashed instance is taken over; a runtime folder that others may
// enter is passed over for a private one under the temporary folder.

#include "forms/InstanceChannel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// XDG_RUNTIME_DIR and TMPDIR set for the test's length.
class TScopedFolders {
public:
    TScopedFolders(const QString& runtime, const QString& temporary)
        : FRuntime(qgetenv("XDG_RUNTIME_DIR")), FTemporary(qgetenv("TMPDIR")) {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        qputenv("TMPDIR", QFile::encodeName(temporary));
    }
    ~TScopedFolders() {
        qputenv("XDG_RUNTIME_DIR", FRuntime);
        qputenv("TMPDIR", FTemporary);
    }
    TScopedFolders(const TScopedFolders&) = delete;
    TScopedFolders& operator=(const TScopedFolders&) = delete;

private:
    QByteArray FRuntime;
    QByteArray FTemporary;
};

// A socket at path that no one listens on, as a crashed instance leaves it.
bool LeaveStaleSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}
} // namespace

class TestInstanceChannel : public QObject {
    Q_OBJECT

private slots:
    void socketNames_data() {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("name");
        QTest::newRow("display") << ":0"
                                 << "lumetta-display:0";
        QTest::newRow("its screen is the same display") << ":0.1"
                                                        << "lumetta-display:0";
        QTest::newRow("remote") << "host.example:10.0"
                                << "lumetta-displayhost.example:10";
        QTest::newRow("no slash into a folder") << "/tmp/launch-x/org.x:0"
                                                << "lumetta-display_tmp_launch-x_org.x:0";
        QTest::newRow("none") << ""
                              << "lumetta-display";
    }
    void socketNames() {
        QFETCH(QString, display);
        QFETCH(QString, name);
        QCOMPARE(InstanceSocketName(display), name);
    }

    // The row names where the instances meet: "runtime" the runtime folder,
    // "private" the program's own folder under the temporary folder.
    void laterStartBringsTheFirstForward_data() {
        QTest::addColumn<bool>("runtimePrivate");
        QTest::addColumn<bool>("stale");
        QTest::newRow("runtime folder") << true << false;
        QTest::newRow("a crashed instance's socket") << true << true;
        QTest::newRow("runtime folder open to others") << false << false;
    }
    void laterStartBringsTheFirstForward() {
        QFETCH(bool, runtimePrivate);
        QFETCH(bool, stale);
        QTemporaryDir runtime;
        QTemporaryDir temporary;
        QVERIFY(QFile::setPermissions(runtime.path(),
                                      runtimePrivate
                                          ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                          : QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadOther | QFile::ExeOther));
        const TScopedFolders folders(runtime.path(), temporary.path());
        const QString meeting =
            runtimePrivate ? runtime.path()
                           : temporary.filePath(QStringLiteral("lumetta-%1").arg(::geteuid()));
        if (stale) {
            QVERIFY(LeaveStaleSocket(QDir(meeting).filePath("lumetta-display:7")));
        }

        int broughtForward = 0;
        TInstanceStart first = StartInstance(":7", [&] { ++broughtForward; });
        QVERIFY2(first.Problem.isEmpty(), qPrintable(first.Problem));
        QVERIFY(!first.Running);
        QVERIFY(first.Channel);
        QVERIFY(QFileInfo(QDir(meeting).filePath("lumetta-display:7")).exists());
        QCOMPARE(QFileInfo(meeting).permissions() &
                     (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther | QFile::ReadGroup |
                      QFile::WriteGroup | QFile::ExeGroup),
                 QFile::Permissions());

        // The same display, its screen named or not.
        const TInstanceStart later = StartInstance(":7.0", [] { QFAIL("not the first"); });
        QVERIFY(later.Running);
        QVERIFY(!later.Channel);
        QTRY_COMPARE(broughtForward, 1);

        // Another display is another strip.
        const TInstanceStart elsewhere = StartInstance(":8", [] {});
        QVERIFY(!elsewhere.Running);
        QVERIFY(elsewhere.Channel);

        // Ended, the first leaves the way free for the next first start.
        first.Channel.reset();
        QVERIFY(!QFileInfo::exists(QDir(meeting).filePath("lumetta-display:7")));
        const TInstanceStart next = StartInstance(":7", [] {});
        QVERIFY(!next.Running);
        QVERIFY(next.Channel);
    }
};

QTEST_MAIN(TestInstanceChannel)
#include "tst_instancechannel.moc"
