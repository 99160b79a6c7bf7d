// SPDX-License-Identifier: MIT
#include "core/Exception.h"
#include "core/SystemBytes.h"
#include "core/linux/FileDescriptor.h"
#include "registry/HiveFile.h"
#include "registry/HiveText.h"
#include "registry/Registry.h"
#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/RegistryError.h"
#include "support/SettingsFile.h"
#include "support/SocketFile.h"
#include "support/TempConfigHome.h"
#include "support/Watchdog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QtTest>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
const QString Key = QStringLiteral("Software\\qel\\RIREzura");

QString SetFailed(const QString& name, const QString& file, int error) {
    return ERegistryException::SetDataFailed(name, file, error).Message();
}

// The six settings as a registry reads them, each in its own cycle: the
// numbers, "-" for one that cannot be read, and the file name; "key absent"
// when the key does not open. Any key open before is closed first.
QString SixValues(TRegistry& reg) {
    reg.CloseKey();
    if (!reg.OpenKey(Key, false)) {
        return QStringLiteral("key absent");
    }
    reg.CloseKey();
    QStringList values;
    for (const char* name : {"FMain->Left", "FMain->Top", "Interval", "fsStayOnTop", "UseSkin"}) {
        reg.OpenKey(Key, false);
        try {
            values << QString::number(reg.ReadInteger(QString::fromLatin1(name)));
        } catch (const ERegistryException&) {
            values << QStringLiteral("-");
        }
        reg.CloseKey();
    }
    reg.OpenKey(Key, false);
    values << reg.ReadString(QStringLiteral("SkinFileName"));
    reg.CloseKey();
    return values.join(QLatin1Char(' '));
}

QByteArray Native(const QString& path) {
    return QFile::encodeName(path);
}

// Puts an environment variable back as it was when the object goes.
class TKeptVariable {
public:
    explicit TKeptVariable(const char* name)
        : FName(name), FValue(qgetenv(name)), FWasSet(qEnvironmentVariableIsSet(name)) {}
    ~TKeptVariable() {
        if (FWasSet) {
            qputenv(FName, FValue);
        } else {
            qunsetenv(FName);
        }
    }
    TKeptVariable(const TKeptVariable&) = delete;
    TKeptVariable& operator=(const TKeptVariable&) = delete;

private:
    const char* FName;
    QByteArray FValue;
    bool FWasSet;
};

// Another process's hold on the hive's lock file, as an instance stopped in
// the middle of its save has it: flock() locks of two opens conflict, also
// within one process.
class TLockHolder {
public:
    explicit TLockHolder(const QString& hivePath)
        : FFd(::open(Native(hivePath + QStringLiteral(".lock")).constData(),
                     O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        FHeld = FFd && ::flock(FFd.Get(), LOCK_EX | LOCK_NB) == 0;
    }
    bool Held() const { return FHeld; }
    void Release() {
        ::flock(FFd.Get(), LOCK_UN);
        FHeld = false;
    }

private:
    TFileDescriptor FFd;
    bool FHeld = false;
};
} // namespace

// The settings file under conditions a hostile or broken environment makes:
// never a hang, never a loss without a word.
class TestHiveTrouble : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TTempConfigHome> FHome;
    QStringList FTold;

    // Adds the trouble the registry object met to what has been told.
    void Take(TRegistry& reg) {
        for (const ERegistryException& trouble : reg.TakeTrouble()) {
            FTold << trouble.Message();
        }
    }

private slots:
    void init() {
        FHome = std::make_unique<TTempConfigHome>();
        QVERIFY(FHome->IsValid());
        FTold.clear();
    }
    void cleanup() { FHome.reset(); }

    // Only a regular file is read as settings. Anything else is unreadable at
    // once, without a call that could wait (opening a FIFO waits for a
    // writer): the keys read as absent, the user is told once with the
    // system's reason, and a write fails with that reason rather than
    // replace what it could not read.
    void otherThanARegularFileIsUnreadableAtOnce_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("error");
        QTest::newRow("FIFO") << "fifo" << ENotRegularFile;
        QTest::newRow("socket") << "socket" << ENotRegularFile;
        QTest::newRow("device") << "device" << ENotRegularFile;
        QTest::newRow("folder") << "folder" << EISDIR;
        QTest::newRow("symbolic link loop") << "loop" << ELOOP;
        QTest::newRow("larger than the read limit") << "large" << EFBIG;
    }
    void otherThanARegularFileIsUnreadableAtOnce() {
        QFETCH(QString, kind);
        QFETCH(int, error);
        const QString path = FHome->HivePath();
        QVERIFY(QDir().mkpath(FHome->Folder()));
        const QByteArray native = Native(path);
        if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        } else if (kind == QLatin1String("socket")) {
            QVERIFY(MakeSocketFile(path));
        } else if (kind == QLatin1String("device")) {
            QCOMPARE(::symlink("/dev/zero", native.constData()), 0);
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(path));
        } else if (kind == QLatin1String("loop")) {
            QCOMPARE(::symlink("user.reg", native.constData()), 0);
        } else {
            QFile large(path);
            QVERIFY(large.open(QIODevice::WriteOnly));
            QVERIFY(large.resize(qint64(65) * 1024 * 1024));
        }
        const TWatchdog watchdog(60, "a settings file that is not a regular file");

        QCOMPARE(THiveFile(path).Load().State, THiveFile::TState::Unreadable);
        QCOMPARE(THiveFile(path).Load().Error, error);
        TRegistry main;
        TRegistry option;
        QVERIFY(!main.OpenKey(Key, false));
        QVERIFY(!main.OpenKey(Key, false));
        QVERIFY(!option.OpenKey(Key, false));
        Take(main);
        Take(option);
        QCOMPARE(FTold, QStringList{ERegistryException::SettingsUnreadable(path, error).Message()});

        QVERIFY(!main.OpenKey(Key, true));
        Take(main);
        const QString failed = main.SetDataFailed(QStringLiteral("FMain->Left")).Message();
        QVERIFY2(failed.startsWith(QStringLiteral("'FMain->Left' の設定に失敗しました\n")),
                 qPrintable(failed));
        QVERIFY2(failed.endsWith(QStringLiteral(": ") + FileErrorText(error)), qPrintable(failed));
        QCOMPARE(FTold.size(), 1);
        // Nothing was moved aside or replaced.
        struct stat still {};
        QCOMPARE(::lstat(native.constData(), &still), 0);
        QCOMPARE(
            FHome->FolderEntries().filter(QRegularExpression(QStringLiteral("\\.(corrupt|tmp)-"))),
            QStringList());
    }

    // A file the user may not read is unreadable for the system's reason.
    void fileWithoutPermissionIsUnreadable() {
        QVERIFY(FHome->WriteHive(SettingsFile::Hive(SettingsFile::Example)));
        ::chmod(Native(FHome->HivePath()).constData(), 0);
        const int code = RunUnprivileged([this] {
            const THiveFile::TContents contents = THiveFile(FHome->HivePath()).Load();
            return contents.State == THiveFile::TState::Unreadable && contents.Error == EACCES ? 0
                                                                                               : 2;
        });
        if (code == CannotDropPrivileges) {
            QSKIP("running as root and unable to become another user, so every file is readable");
        }
        QCOMPARE(code, 0);
    }

    // A file with a line that does not parse reads as holding what its other
    // lines hold, and its broken line's value as absent, so that value takes
    // its default: the user is told so once, with the file's name, the line
    // and what was expected there, and where the original will be kept. The
    // first write keeps it there and carries on what the file held.
    void fileThatDoesNotParseIsToldOnce_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("values"); // the six as read, "-" for absent
        const QByteArray valid = SettingsFile::Hive(SettingsFile::Example);
        const QString none = QStringLiteral("key absent");
        using E = THiveTextFault::TExpected;
        QTest::newRow("lone carriage returns")
            << QByteArray(valid).replace('\n', '\r') << 1 << int(E::Header) << none;
        QTest::newRow("a tail of zero bytes")
            << valid + QByteArray(64, '\0') << int(valid.count('\n')) + 1 << int(E::Name)
            << "100 50 500 1 0 none";
        QTest::newRow("invalid UTF-8 in a name")
            << QByteArray(valid).replace("FMain->Top", "FMain\xFF") << 5 << int(E::Text)
            << "100 - 500 1 0 none";
        QTest::newRow("a broken dword")
            << QByteArray(valid).replace("dword:000001f4", "dword:1f4 ms") << 6 << int(E::Dword)
            << "100 50 - 1 0 none";
        QTest::newRow("key line without ]")
            << QByteArray(valid).replace("RIREzura]", "RIREzura") << 3 << int(E::Key) << none;
    }
    void fileThatDoesNotParseIsToldOnce() {
        QFETCH(QByteArray, text);
        QFETCH(int, line);
        QFETCH(int, expected);
        QFETCH(QString, values);
        QVERIFY(FHome->WriteHive(text));
        const QString path = FHome->HivePath();
        TRegistry main;
        TRegistry option;
        const QString read = SixValues(main);
        QCOMPARE(read, values);
        QCOMPARE(SixValues(option), values);
        Take(main);
        Take(option);
        const QString told =
            ERegistryException::SettingsNotParsed(
                path, QStringLiteral("user.reg"), line,
                THiveTextFault{line, THiveTextFault::TExpected(expected)}.ExpectedText())
                .Message();
        QCOMPARE(FTold, QStringList{told});
        QVERIFY(told.contains(path));
        QVERIFY(told.contains(QStringLiteral(" %1 行目").arg(line)));
        QVERIFY(told.contains(QStringLiteral("user.reg.corrupt-<日時>")));

        QVERIFY(main.OpenKey(Key, true));
        main.WriteString(QStringLiteral("SkinFileName"), QStringLiteral("new"));
        Take(main);
        const QStringList aside = FHome->FolderEntries().filter(QStringLiteral(".corrupt-"));
        QCOMPARE(aside.size(), 1);
        QCOMPARE(ReadFileBytes(FHome->Folder() + QLatin1Char('/') + aside.first()), text);
        QCOMPARE(FTold.size(), 1);
        // What the file held is written again; what it did not hold is not.
        QCOMPARE(SixValues(main), values == QLatin1String("key absent")
                                      ? QStringLiteral("- - - - - new")
                                      : values.chopped(4) + QStringLiteral("new"));

        // Broken again later: told again.
        QVERIFY(FHome->WriteHive(text));
        SixValues(option);
        Take(option);
        QCOMPARE(FTold, QStringList({told, told}));
    }

    // An empty file, as some file systems leave one after a crash, is an
    // empty hive: nothing to tell, and no empty copy kept aside at the write.
    void emptyFileIsNoTrouble() {
        QVERIFY(FHome->WriteHive(QByteArray()));
        TRegistry reg;
        QCOMPARE(SixValues(reg), QStringLiteral("key absent"));
        QVERIFY(reg.OpenKey(Key, true));
        reg.WriteInteger(QStringLiteral("FMain->Left"), 5);
        Take(reg);
        QCOMPARE(FTold, QStringList());
        QCOMPARE(FHome->FolderEntries().filter(QStringLiteral(".corrupt-")), QStringList());
        QCOMPARE(FHome->ReadHive(), SettingsFile::Hive({"\"FMain->Left\"=dword:00000005"}));
    }

    // Another process that holds the lock longer than the wait fails the
    // write with the lock file and the reason, and once the lock is free the
    // next write goes through. The wait handles no event: a tick handled
    // there would run in the middle of the write.
    void lockHeldTooLongFailsTheWrite() {
        QVERIFY(FHome->WriteHive(SettingsFile::Hive(SettingsFile::Example)));
        const QByteArray before = FHome->ReadHive();
        TLockHolder holder(FHome->HivePath());
        QVERIFY(holder.Held());
        TRegistry reg;
        QVERIFY(reg.OpenKey(Key, false));
        bool handled = false;
        QTimer::singleShot(0, [&handled] { handled = true; });

        QElapsedTimer waited;
        waited.start();
        {
            const TWatchdog watchdog(60, "a write while another process holds the lock");
            QCOMPARE(RegistryError([&] { reg.WriteInteger(QStringLiteral("FMain->Left"), 5); }),
                     SetFailed(QStringLiteral("FMain->Left"),
                               FHome->HivePath() + QStringLiteral(".lock"), ELockHeld));
        }
        QVERIFY(waited.elapsed() >= THiveFile::LockWaitMs);
        QVERIFY(!handled);
        QTRY_VERIFY(handled);
        QCOMPARE(FHome->ReadHive(), before);

        holder.Release();
        reg.WriteInteger(QStringLiteral("FMain->Left"), 5);
        QVERIFY(FHome->ReadHive().contains("\"FMain->Left\"=dword:00000005"));
    }

    // The lock is the file's that is replaced: an instance that reaches the
    // hive through a symbolic link waits for one that uses the hive's own
    // path, rather than interleave its read, change and write with it.
    void lockExcludesThroughASymbolicLink() {
        const QString dotfiles = FHome->Root() + QStringLiteral("/dotfiles");
        const QString target = dotfiles + QStringLiteral("/lumetta.reg");
        QVERIFY(QDir().mkpath(dotfiles));
        QVERIFY(QDir().mkpath(FHome->Folder()));
        QVERIFY(WriteFileBytes(target, SettingsFile::Hive(SettingsFile::Example)));
        QCOMPARE(::symlink(Native(target).constData(), Native(FHome->HivePath()).constData()), 0);
        TLockHolder other(target);
        QVERIFY(other.Held());
        TRegistry reg;
        QVERIFY(reg.OpenKey(Key, false));
        {
            const TWatchdog watchdog(60, "a write while another process holds the lock");
            QCOMPARE(RegistryError([&] { reg.WriteInteger(QStringLiteral("FMain->Left"), 5); }),
                     SetFailed(QStringLiteral("FMain->Left"), target + QStringLiteral(".lock"),
                               ELockHeld));
        }
        QCOMPARE(ReadFileBytes(target), SettingsFile::Hive(SettingsFile::Example));
        other.Release();
        reg.WriteInteger(QStringLiteral("FMain->Left"), 5);
        QVERIFY(ReadFileBytes(target).contains("\"FMain->Left\"=dword:00000005"));
    }

    // A lock freed while the write waits lets the write through: another
    // instance's save that takes a while, here a tenth of a second.
    void lockFreedDuringTheWaitLetsTheWriteThrough() {
        QVERIFY(FHome->WriteHive(SettingsFile::Hive(SettingsFile::Example)));
        TLockHolder holder(FHome->HivePath());
        QVERIFY(holder.Held());
        TRegistry reg;
        QVERIFY(reg.OpenKey(Key, false));
        const TWatchdog watchdog(60, "a write while another process holds the lock");
        std::thread otherSave([&holder] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            holder.Release();
        });
        const QString error =
            RegistryError([&] { reg.WriteInteger(QStringLiteral("FMain->Left"), 9); });
        otherSave.join();
        QCOMPARE(error, QString());
        QVERIFY(FHome->ReadHive().contains("\"FMain->Left\"=dword:00000009"));
    }

    // Names beside the hive that someone may have planted or left. The lock
    // file is never followed through a symbolic link, which would make or
    // lock whatever file it leads to: the write is refused with that reason.
    // A taken name for the new file never stops a save; a link by such a
    // name goes, and what it leads to is left alone.
    void namesBesideTheHiveAreNotFollowed_data() {
        QTest::addColumn<QString>("name"); // after user.reg; @PID@ is this process's id
        QTest::addColumn<QString>("kind"); // dangling link, link to a file, folder
        QTest::addColumn<bool>("saved");
        QTest::addColumn<int>("left"); // names by the new files' prefix left after the write
        QTest::newRow("lock file: dangling link") << ".lock"
                                                  << "dangling link" << false << 0;
        QTest::newRow("lock file: link to a file") << ".lock"
                                                   << "link to a file" << false << 0;
        QTest::newRow("new file's name: dangling link") << ".tmp-@PID@"
                                                        << "dangling link" << true << 0;
        QTest::newRow("new file's name: link to a file") << ".tmp-@PID@"
                                                         << "link to a file" << true << 0;
        QTest::newRow("new file's name: a folder") << ".tmp-@PID@"
                                                   << "folder" << true << 1;
    }
    void namesBesideTheHiveAreNotFollowed() {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(bool, saved);
        QFETCH(int, left);
        QVERIFY(FHome->WriteHive(SettingsFile::Hive(SettingsFile::Example)));
        const QByteArray before = FHome->ReadHive();
        const QString path =
            FHome->HivePath() + QString(name).replace("@PID@", QString::number(::getpid()));
        const QString target = FHome->Root() + QStringLiteral("/elsewhere");
        const QByteArray someoneElses = "someone else's file\n";
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(path));
        } else {
            if (kind == QLatin1String("link to a file")) {
                QVERIFY(WriteFileBytes(target, someoneElses));
            }
            QCOMPARE(::symlink(Native(target).constData(), Native(path).constData()), 0);
        }
        TRegistry reg;
        QVERIFY(reg.OpenKey(Key, false));

        const QString error =
            RegistryError([&] { reg.WriteInteger(QStringLiteral("FMain->Left"), 7); });
        if (saved) {
            QCOMPARE(error, QString());
            QVERIFY(FHome->ReadHive().contains("\"FMain->Left\"=dword:00000007"));
        } else {
            QCOMPARE(error, SetFailed(QStringLiteral("FMain->Left"), path, ESymbolicLink));
            QCOMPARE(FHome->ReadHive(), before);
        }
        if (kind == QLatin1String("link to a file")) {
            QCOMPARE(ReadFileBytes(target), someoneElses);
        } else {
            struct stat made {};
            QCOMPARE(::lstat(Native(target).constData(), &made), -1);
        }
        QCOMPARE(FHome->FolderEntries().filter(QStringLiteral(".tmp-")).size(), left);
    }

    // A write that fails says which file and why on a second line, under
    // the first line as it always was.
    void failedWriteNamesTheFileAndTheReason() {
        QVERIFY(FHome->WriteHive(SettingsFile::Hive(SettingsFile::Example)));
        const QByteArray before = FHome->ReadHive();
        const THiveFile::TBeforeReplaceHook old =
            THiveFile::SetBeforeReplaceHook([](const QString&) { return false; });
        TRegistry reg;
        QVERIFY(reg.OpenKey(Key, false));
        const QString error =
            RegistryError([&] { reg.WriteString(QStringLiteral("SkinFileName"), "a.bmp"); });
        THiveFile::SetBeforeReplaceHook(old);
        QCOMPARE(error, SetFailed(QStringLiteral("SkinFileName"), FHome->HivePath(), ECANCELED));
        QCOMPARE(error.section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral("'SkinFileName' の設定に失敗しました"));
        QCOMPARE(FHome->ReadHive(), before);

        // A key that cannot be made: the folder in its way, and why.
        QVERIFY(QFile::remove(FHome->HivePath()));
        QVERIFY(QDir(FHome->Folder()).removeRecursively());
        QVERIFY(WriteFileBytes(FHome->Folder(), "a file where the folder goes"));
        QVERIFY(!reg.OpenKey(QStringLiteral("\\") + Key, true));
        QCOMPARE(reg.SetDataFailed(QStringLiteral("FMain->Left")).Message(),
                 SetFailed(QStringLiteral("FMain->Left"), FHome->Folder(), ENOTDIR));
    }

    // Without HOME (a service, a cron job) the home folder is the user
    // database's, never the root of the file system.
    void homeComesFromTheUserDatabase_data() {
        QTest::addColumn<bool>("empty");
        QTest::newRow("HOME unset") << false;
        QTest::newRow("HOME empty") << true;
    }
    void homeComesFromTheUserDatabase() {
        QFETCH(bool, empty);
        const passwd* user = ::getpwuid(::getuid());
        if (!user || !user->pw_dir) {
            QSKIP("this user has no entry in the user database");
        }
        const TKeptVariable home("HOME");
        const TKeptVariable config("XDG_CONFIG_HOME");
        qunsetenv("XDG_CONFIG_HOME");
        if (empty) {
            qputenv("HOME", "");
        } else {
            qunsetenv("HOME");
        }
        QCOMPARE(THiveFile::UserHivePath(),
                 QFile::decodeName(user->pw_dir) + QStringLiteral("/.config/lumetta/user.reg"));
    }

    // A string that is not valid UTF-8, as a file name may be, is stored as
    // its bytes and reads back as them; writing it again changes nothing.
    void bytesThatAreNotUtf8ComeBackUnchanged() {
        const QByteArray bytes = "/tmp/sk\xE9n\xFF.bmp";
        TRegistry reg;
        QVERIFY(reg.OpenKey(Key, true));
        reg.WriteString(QStringLiteral("SkinFileName"), FromSystemBytes(bytes));
        QVERIFY(FHome->ReadHive().contains(
            "\"SkinFileName\"=hex(1):2f,74,6d,70,2f,73,6b,e9,6e,ff,2e,62,6d,70\n"));
        const QString read = reg.ReadString(QStringLiteral("SkinFileName"));
        QCOMPARE(ToSystemBytes(read), bytes);

        struct stat before {};
        QCOMPARE(::stat(Native(FHome->HivePath()).constData(), &before), 0);
        reg.WriteString(QStringLiteral("SkinFileName"), read);
        struct stat after {};
        QCOMPARE(::stat(Native(FHome->HivePath()).constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
    }
};

QTEST_GUILESS_MAIN(TestHiveTrouble)
#include "tst_hivetrouble.moc"
