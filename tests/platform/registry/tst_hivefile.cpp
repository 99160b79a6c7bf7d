// SPDX-License-Identifier: MIT
#include "core/Exception.h"
#include "registry/HiveFile.h"
#include "registry/HiveText.h"
#include "registry/Registry.h"
#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/RegistryError.h"
#include "support/TempConfigHome.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QtTest>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The path is relative to HKEY_CURRENT_USER, where a registry object starts, while Section spells
// the same key with its root as the file does. The two have to name one key, since tests write
// through Key and compare against Section.
const QString Key = QStringLiteral("Software\\qel\\RIREzura");
// The newline at the end lets a value line be appended directly. A whole expected file is the
// header, a blank line, Section, the value lines and a closing blank line.
const QByteArray Section = "[HKEY_CURRENT_USER\\Software\\qel\\RIREzura]\n";

// The one-argument form is the whole message when no key is open, because then no file was tried
// and there is no reason to give.
QString SetFailed(const QString& name) {
    return QStringLiteral("'%1' の設定に失敗しました").arg(name);
}
// A refused write that names the file and the reason on a second line.
QString SetFailed(const QString& name, const QString& file, int error) {
    // The file named is the one that stopped the write: the hive itself for EINVAL and ECANCELED,
    // but the lock beside it for EACCES in a read-only folder.
    return SetFailed(name) + QLatin1Char('\n') + file + QStringLiteral(": ") + FileErrorText(error);
}

// Modes are octal. With 0555 a folder can be entered and listed but no entry can be made in it;
// 0755 gives its owner that right back.
void SetMode(const QString& path, mode_t mode) {
    ::chmod(QFile::encodeName(path).constData(), mode);
}

// The pattern is anchored at the start and looks in the config folder, so it finds what was kept
// for a hive lying there. A hive reached through a link is kept beside its target under the
// target's name, and is not found here.
QStringList AsideFiles(const TTempConfigHome& home) {
    return home.FolderEntries().filter(
        QRegularExpression(QStringLiteral("^user\\.reg\\.corrupt-")));
}

// Puts the hook in place for one test and takes it away again.
class TReplaceHook {
public:
    // Setting a hook hands back the one it replaces, which is kept for the destructor. The hook
    // gets the path of the finished new file and stops the write by returning false.
    explicit TReplaceHook(THiveFile::TBeforeReplaceHook hook)
        : FOld(THiveFile::SetBeforeReplaceHook(std::move(hook))) {}
    // Runs on every way out of the scope, including the early return of a failed QVERIFY, so a
    // stopping hook cannot leak into the next test.
    ~TReplaceHook() { THiveFile::SetBeforeReplaceHook(std::move(FOld)); }
    // A copy would put the former hook back a second time, from a member that may already be moved
    // from.
    TReplaceHook(const TReplaceHook&) = delete;
    TReplaceHook& operator=(const TReplaceHook&) = delete;

private:
    // The hook that was set before this object, possibly an empty one; it is moved out on
    // destruction.
    THiveFile::TBeforeReplaceHook FOld;
};
} // namespace

// Checks the registry object and the hive file together, against a real folder that init makes
// anew for each test and each data row. The tests write through TRegistry, then look at the bytes
// on disk, at a second registry object, or at the list of files left in the folder. The last
// matters as much as the first two: a write works with a lock file, a new file that is renamed
// over the hive, and a copy kept aside when the hive was corrupt.
class TestHiveFile : public QObject {
    Q_OBJECT

private:
    // Held by pointer so that a home can be destroyed and built again between tests, while Qt Test
    // keeps one TestHiveFile object for the whole run.
    std::unique_ptr<TTempConfigHome> FHome;

private slots:
    void init() {
        FHome = std::make_unique<TTempConfigHome>();
        // A failure here makes Qt Test skip the test function, so none runs without its own home.
        QVERIFY(FHome->IsValid());
    }
    // Assigning in init alone would build the new home before destroying the old one. Letting go
    // of it here keeps two homes from ever existing at once.
    void cleanup() { FHome.reset(); }

    void hiveLivesInTheConfigHome() {
        QCOMPARE(THiveFile::UserHivePath(), FHome->HivePath());
        // The XDG rules make a relative path invalid, so it must count as not set and the default
        // below the home directory applies. Just the path is worked out here; no file is touched.
        qputenv("XDG_CONFIG_HOME", "relative/is/ignored");
        QCOMPARE(THiveFile::UserHivePath(),
                 QDir::homePath() + QStringLiteral("/.config/lumetta/user.reg"));
    }

    // The file a close of the monitor leaves, byte for byte.
    void closeWritesReadableRegedit4() {
        TRegistry reg;
        // Opens and closes the key around each single value, so the file is replaced again and
        // again and each write has to keep the values of the ones before it.
        auto write = [&reg](auto&& writeOne) {
            QVERIFY(reg.OpenKey(Key, true));
            writeOne();
            reg.CloseKey();
        };
        write([&] { reg.WriteInteger(QStringLiteral("FMain->Left"), 100); });
        write([&] { reg.WriteInteger(QStringLiteral("FMain->Top"), 50); });
        write([&] { reg.WriteInteger(QStringLiteral("Interval"), 500); });
        write([&] { reg.WriteBool(QStringLiteral("fsStayOnTop"), true); });
        write([&] { reg.WriteBool(QStringLiteral("UseSkin"), false); });
        write([&] { reg.WriteString(QStringLiteral("SkinFileName"), QStringLiteral("none")); });
        // Values stand in the order they were first written, not sorted. Integers become eight
        // lower-case hex digits: 100 is 0x64, 50 is 0x32 and 500 is 0x1f4 (256 + 240 + 4).
        // Booleans are stored as a dword of 0 or 1, and a blank line closes the section.
        QCOMPARE(FHome->ReadHive(), "REGEDIT4\n"
                                    "\n"
                                    "[HKEY_CURRENT_USER\\Software\\qel\\RIREzura]\n"
                                    "\"FMain->Left\"=dword:00000064\n"
                                    "\"FMain->Top\"=dword:00000032\n"
                                    "\"Interval\"=dword:000001f4\n"
                                    "\"fsStayOnTop\"=dword:00000001\n"
                                    "\"UseSkin\"=dword:00000000\n"
                                    "\"SkinFileName\"=\"none\"\n"
                                    "\n");
    }

    // The op column picks the write call and value is its argument as text, so that one table can
    // serve three types; line is the single value line expected under Section.
    void writesEachType_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("integer") << "Integer"
                                 << "100" << QByteArray("\"V\"=dword:00000064");
        // Negative numbers are stored as 32-bit two's complement: 0x100000000 - 2 is fffffffe.
        QTest::newRow("negative integer") << "Integer"
                                          << "-2" << QByteArray("\"V\"=dword:fffffffe");
        QTest::newRow("true") << "Bool"
                              << "1" << QByteArray("\"V\"=dword:00000001");
        QTest::newRow("false") << "Bool"
                               << "0" << QByteArray("\"V\"=dword:00000000");
        // The text is C:\a "b".bmp. In the file the backslash is doubled and each quote gets a
        // backslash before it.
        QTest::newRow("string") << "String"
                                << "C:\\a \"b\".bmp"
                                << QByteArray("\"V\"=\"C:\\\\a \\\"b\\\".bmp\"");
        QTest::newRow("empty string") << "String"
                                      << "" << QByteArray("\"V\"=\"\"");
        // A quoted string has to fit on one line, so text with a line break falls back to raw
        // bytes of type 1, a string: 61 is a, 0d 0a the break, 62 is b. No terminating zero is
        // added.
        QTest::newRow("string with a line break")
            << "String"
            << "a\r\nb" << QByteArray("\"V\"=hex(1):61,0d,0a,62");
    }
    void writesEachType() {
        QFETCH(QString, op);
        QFETCH(QString, value);
        QFETCH(QByteArray, line);
        TRegistry reg;
        QVERIFY(reg.OpenKey(Key, true));
        const QString name = QStringLiteral("V");
        if (op == QLatin1String("Integer")) {
            reg.WriteInteger(name, value.toInt());
        } else if (op == QLatin1String("Bool")) {
            reg.WriteBool(name, value == QLatin1String("1"));
        } else {
            reg.WriteString(name, value);
        }
        // Compares the whole file rather than searching for the line, so an extra value or a
        // missing blank line fails too.
        QCOMPARE(FHome->ReadHive(), "REGEDIT4\n\n" + Section + line + "\n\n");
    }

    void stringsRoundTrip_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("backslashes") << "C:\\Program Files\\skins\\";
        QTest::newRow("quotes") << "\"quoted\" and \"\"";
        // The text is five characters: backslash, quote, two backslashes, quote. Each of them
        // needs an escape, so ten stand between the quotes in the file; an escape missed on either
        // side would shift all that follow.
        QTest::newRow("backslash before a quote") << "\\\"\\\\\"";
        QTest::newRow("Japanese") << QStringLiteral("ＭＳ Ｐゴシック／スキン.bmp");
        // Such characters take two units in a QString but four bytes in UTF-8, so a conversion
        // that works unit by unit would break them.
        QTest::newRow("outside the basic plane") << QStringLiteral("𠮷野家 🎨");
        QTest::newRow("REGEDIT syntax inside") << "[HKEY_CURRENT_USER\\x]\n\"a\"=dword:1 ; @=";
        QTest::newRow("blanks and tabs at the ends") << " \t padded \t ";
        QTest::newRow("line breaks") << "one\ntwo\r\nthree\r";
        QTest::newRow("empty") << "";
    }
    void stringsRoundTrip() {
        QFETCH(QString, text);
        // Value names cannot hold line breaks (see unwritableNameIsRefused).
        const bool asName = !text.isEmpty() && !text.contains(QLatin1Char('\n')) &&
                            !text.contains(QLatin1Char('\r'));
        {
            // The writer goes out of scope before a second object reads, so what comes back has
            // been through the file and not just through the writer's memory.
            TRegistry reg;
            QVERIFY(reg.OpenKey(Key, true));
            reg.WriteString(QStringLiteral("SkinFileName"), text);
            // Names are escaped in the file as strings are, so the same text is tried as a name.
            // Unlike a string, a name has no hex form to fall back on.
            if (asName) {
                reg.WriteString(text, QStringLiteral("as a name"));
            }
        }
        TRegistry reg;
        QVERIFY(reg.OpenKey(Key, false));
        QCOMPARE(reg.ReadString(QStringLiteral("SkinFileName")), text);
        if (asName) {
            QCOMPARE(reg.ReadString(text), QStringLiteral("as a name"));
        }
        // ParseHive gives nothing as soon as one line is broken, so this shows that each line
        // written is well formed, not just the ones read back above.
        QVERIFY(ParseHive(FHome->ReadHive()));
    }

    // A line break in a value name cannot be written in any REGEDIT form.
    void unwritableNameIsRefused() {
        TRegistry reg;
        QVERIFY(reg.OpenKey(Key, true));
        // Opening with create has already written the key, so there is a hive to compare with
        // after the refusal.
        const QByteArray before = FHome->ReadHive();
        const QString name = QStringLiteral("a\nb");
        // The refusal is an error that names the hive and EINVAL, and the file must be left
        // exactly as it was.
        QCOMPARE(RegistryError([&] { reg.WriteInteger(name, 1); }),
                 SetFailed(name, FHome->HivePath(), EINVAL));
        QCOMPARE(FHome->ReadHive(), before);
    }

    // A write merges its one value into what is on disk now: whatever others
    // wrote after this object opened its key stays.
    void mergesWithOtherWriters_data() {
        QTest::addColumn<QString>("other");
        QTest::newRow("another registry object") << "object";
        QTest::newRow("another process") << "process";
        QTest::newRow("a person editing the file") << "file";
    }
    void mergesWithOtherWriters() {
        QFETCH(QString, other);
        TRegistry mine;
        QVERIFY(mine.OpenKey(Key, true));
        mine.WriteInteger(QStringLiteral("FMain->Left"), 1);

        // Returns an exit code instead of using QVERIFY because it may run in a child process,
        // where a failed check would not reach this test: 0 means all was written, 1 that a key
        // did not open.
        auto theirs = [] {
            TRegistry reg;
            if (!reg.OpenKey(Key, true)) {
                return 1;
            }
            reg.WriteInteger(QStringLiteral("FMain->Top"), 2);
            // The leading backslash makes the path start at the root. Without it the path would be
            // taken below the key that is open.
            if (!reg.OpenKey(QStringLiteral("\\Software\\qel\\Other"), true)) {
                return 1;
            }
            reg.WriteString(QStringLiteral("Name"), QStringLiteral("theirs"));
            return 0;
        };
        if (other == QLatin1String("object")) {
            QCOMPARE(theirs(), 0);
        } else if (other == QLatin1String("process")) {
            QCOMPARE(RunInChild(theirs), 0);
        } else {
            // The edit replaces the file outright, with CRLF line ends, a comment and a dword of
            // one digit, all of which the next write must be able to read. It repeats FMain->Left,
            // as the file would otherwise lose it.
            FHome->WriteHive(
                "REGEDIT4\r\n\r\n; edited by hand\r\n"
                "[HKEY_CURRENT_USER\\Software\\qel\\RIREzura]\r\n"
                "\"FMain->Left\"=dword:00000001\r\n\"FMain->Top\"=dword:2\r\n\r\n"
                "[HKEY_CURRENT_USER\\Software\\qel\\Other]\r\n\"Name\"=\"theirs\"\r\n");
        }

        // This object opened its key before the others wrote. Writing out what it knew then would
        // drop FMain->Top and the whole Other key.
        mine.WriteInteger(QStringLiteral("Interval"), 3);
        TRegistry check;
        QVERIFY(check.OpenKey(Key, false));
        QCOMPARE(check.ReadInteger(QStringLiteral("FMain->Left")), 1);
        QCOMPARE(check.ReadInteger(QStringLiteral("FMain->Top")), 2);
        QCOMPARE(check.ReadInteger(QStringLiteral("Interval")), 3);
        QVERIFY(check.OpenKey(QStringLiteral("\\Software\\qel\\Other"), false));
        QCOMPARE(check.ReadString(QStringLiteral("Name")), QStringLiteral("theirs"));
    }

    // Until something is written a corrupt hive only reads as what its lines
    // that parse hold; the first write keeps it aside, byte for byte, and
    // writes what it held with the change.
    void corruptHiveIsKeptAside_data() {
        QTest::addColumn<QByteArray>("corrupt");
        // Tells whether the section line itself parses, and so whether the key opens without
        // create.
        QTest::addColumn<bool>("keyHeld");
        QTest::newRow("text that is no hive") << QByteArray("Left=100\nTop=50\n") << false;
        // Header and section are whole, so the key exists; the hex value promises another line
        // that never comes and is dropped. The file after the first write therefore has no Data
        // line.
        QTest::newRow("cut off in the middle")
            << QByteArray("REGEDIT4\n\n" + Section + "\"Data\"=hex:01,02,\\\n") << true;
        // The length is given because the text starts with a zero byte, at which a plain
        // conversion would stop: three bytes and the eight of REGEDIT4 make 11.
        QTest::newRow("not text") << QByteArray("\x00\xFF\x10REGEDIT4", 11) << false;
        // A file of no bytes counts as an empty hive, but one line break is already content
        // without a header.
        QTest::newRow("a blank line") << QByteArray("\n") << false;
    }
    void corruptHiveIsKeptAside() {
        QFETCH(QByteArray, corrupt);
        QFETCH(bool, keyHeld);
        FHome->WriteHive(corrupt);
        TRegistry reg;
        QCOMPARE(reg.OpenKey(Key, false), keyHeld);
        reg.CloseKey();
        QVERIFY(reg.OpenKey(QString(), false)); // the root is always there
        QCOMPARE(reg.ReadString(QStringLiteral("x")), QString());
        QCOMPARE(FHome->ReadHive(), corrupt);
        QVERIFY(AsideFiles(*FHome).isEmpty());

        // Where the key is missing this open is the first write; where it was held, the integer
        // below is the first that has to change the file. Hence the files kept aside are counted
        // after both.
        QVERIFY(reg.OpenKey(QStringLiteral("\\") + Key, true));
        reg.WriteInteger(QStringLiteral("FMain->Left"), 7);
        const QStringList aside = AsideFiles(*FHome);
        // One file, even where two writes were needed: the first leaves a whole hive, so the
        // second has nothing to keep aside.
        QCOMPARE(aside.size(), 1);
        QCOMPARE(ReadFileBytes(FHome->Folder() + QLatin1Char('/') + aside.first()), corrupt);
        QCOMPARE(FHome->ReadHive(),
                 "REGEDIT4\n\n" + Section + "\"FMain->Left\"=dword:00000007\n\n");
        QCOMPARE(reg.ReadInteger(QStringLiteral("FMain->Left")), 7);
        // A later write to the repaired hive must not keep anything aside again.
        reg.WriteInteger(QStringLiteral("FMain->Left"), 8);
        QCOMPARE(AsideFiles(*FHome), aside);
    }

    // A corrupt file unchanged since it was last read is not parsed again,
    // as a whole one is not: its hive and its broken lines are kept.
    void corruptHiveIsReadOnce() {
        const QByteArray text = "REGEDIT4\n\n" + Section + "\"A\"=dword:1\n\"B\"=dword:x\n";
        QVERIFY(FHome->WriteHive(text));
        // Long enough ago for the file's state alone to prove it unchanged.
        const timespec past[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 3600, 0}};
        // Entry 0 is the access time, which UTIME_OMIT leaves alone; entry 1 moves the
        // modification time back an hour. This has to come after WriteHive, which stamps the file
        // with the present time.
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(FHome->HivePath()).constData(), past, 0),
                 0);
        THiveFile file(FHome->HivePath());
        const THiveFile::TContents first = file.Load();
        const THiveFile::TContents again = file.Load();
        QCOMPARE(first.State, THiveFile::TState::Corrupt);
        QCOMPARE(again.State, THiveFile::TState::Corrupt);
        QVERIFY(first.Faults);
        QCOMPARE(again.Faults, first.Faults);
        QCOMPARE(first.Faults->Lines.front().Line, 5);
        // Compares addresses, not contents: a second parse would give an equal hive, but another
        // object.
        QCOMPARE(again.Hive.get(), first.Hive.get());
        QVERIFY(again.Hive->FindValue(QStringLiteral("HKEY_CURRENT_USER\\") + Key,
                                      QStringLiteral("A")));
    }

    // Names already taken, by earlier corrupt hives or anything else, are
    // never overwritten.
    void corruptHiveNeverOverwritesKeptOnes() {
        QDir().mkpath(FHome->Folder());
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QStringList taken;
        // Takes the name of the present second and of the next two. Names go by the UTC second, so
        // a corrupt hive kept while the test runs meets one already in use, even if the clock
        // moves on a second or two meanwhile.
        for (int second = 0; second < 3; ++second) {
            const QString name = QStringLiteral("user.reg.corrupt-") +
                                 now.addSecs(second).toString(QStringLiteral("yyyyMMddTHHmmssZ"));
            WriteFileBytes(FHome->Folder() + QLatin1Char('/') + name, "kept " + name.toUtf8());
            taken << name;
        }
        // Neither text holds the key, so opening with create has to write, and that alone moves
        // the corrupt file aside. The second round overwrites the good hive the first one made.
        for (const QByteArray& corrupt : {QByteArray("first"), QByteArray("second")}) {
            FHome->WriteHive(corrupt);
            TRegistry reg;
            QVERIFY(reg.OpenKey(Key, true));
        }
        for (const QString& name : taken) {
            QCOMPARE(ReadFileBytes(FHome->Folder() + QLatin1Char('/') + name),
                     "kept " + name.toUtf8());
        }
        QByteArrayList contents;
        for (const QString& name : AsideFiles(*FHome)) {
            contents << ReadFileBytes(FHome->Folder() + QLatin1Char('/') + name);
        }
        // The three names taken beforehand and the two corrupt hives.
        QCOMPARE(contents.size(), 5);
        QVERIFY(contents.contains("first"));
        QVERIFY(contents.contains("second"));
    }

    // Stopping a write at its last step, the moment before the rename, as a
    // crash would: the hive is the old one, whole. The new file was already
    // complete, and the next write clears it away.
    void interruptedWriteLeavesTheOldFile_data() {
        QTest::addColumn<bool>("hiveBefore");
        QTest::addColumn<bool>("createKey");
        QTest::newRow("value written into an existing hive") << true << false;
        QTest::newRow("key created in an existing hive") << true << true;
        QTest::newRow("first write of all") << false << false;
    }
    void interruptedWriteLeavesTheOldFile() {
        QFETCH(bool, hiveBefore);
        QFETCH(bool, createKey);
        if (hiveBefore) {
            FHome->WriteHive("REGEDIT4\n\n" + Section + "\"FMain->Left\"=dword:00000001\n\n");
        }
        const QByteArray before = FHome->ReadHive();
        QByteArray stopped;
        {
            // Keeps a copy of the new file at the moment before the rename, then stops the write.
            // The block ends the hook's life, so the write further down goes through.
            TReplaceHook hook([&](const QString& newFile) {
                stopped = ReadFileBytes(newFile);
                return false;
            });
            TRegistry reg;
            if (!hiveBefore) {
                // Even making the key stops, so no value can be written.
                QVERIFY(!reg.OpenKey(Key, true));
                // A failed create must not leave the object with a key that is not on disk.
                QVERIFY(!reg.HasOpenKey());
                QVERIFY(stopped.contains(Section));
            } else if (createKey) {
                QVERIFY(!reg.OpenKey(QStringLiteral("Software\\qel\\New"), true));
                QVERIFY(stopped.contains("[HKEY_CURRENT_USER\\Software\\qel\\New]"));
            } else {
                // The key exists, so opening it succeeds in spite of the hook. The value is what
                // gets stopped, and it is reported as ECANCELED, whereas a key that cannot be made
                // is reported by OpenKey returning false.
                QVERIFY(reg.OpenKey(Key, true));
                const QString name = QStringLiteral("FMain->Left");
                QCOMPARE(RegistryError([&] { reg.WriteInteger(name, 2); }),
                         SetFailed(name, FHome->HivePath(), ECANCELED));
                QVERIFY(stopped.contains("\"FMain->Left\"=dword:00000002"));
            }
        }
        QVERIFY(ParseHive(stopped));
        QCOMPARE(FHome->HiveExists(), hiveBefore);
        QCOMPARE(FHome->ReadHive(), before);
        // The stopped write leaves its new file lying there, just as a process that died would.
        QVERIFY(FHome->FolderEntries().filter(QStringLiteral(".tmp-")).size() == 1);

        TRegistry reg;
        QVERIFY(reg.OpenKey(Key, true));
        reg.WriteInteger(QStringLiteral("FMain->Left"), 3);
        QCOMPARE(reg.ReadInteger(QStringLiteral("FMain->Left")), 3);
        // The leftover is gone and the lock file stays, since it is not removed after a write.
        QCOMPARE(FHome->FolderEntries(), QStringList({"user.reg", "user.reg.lock"}));
    }

    // A new file whose writer still holds it is no leftover, even when that
    // writer came by another lock file (through another link to the same
    // hive): only new files of writers that are gone are cleared away.
    void leftoverOfAWriterStillAtWorkStays() {
        FHome->WriteHive("REGEDIT4\n\n" + Section + "\"FMain->Left\"=dword:00000001\n\n");
        const QString busy = FHome->HivePath() + QStringLiteral(".tmp-1");
        WriteFileBytes(busy, "half written");
        QFile writer(busy);
        QVERIFY(writer.open(QIODevice::ReadOnly));
        // A flock belongs to the open file, not to the process, so it also holds against another
        // open of the same file within this test. That is what lets one process play both writers.
        QCOMPARE(::flock(writer.handle(), LOCK_EX), 0);

        TRegistry reg;
        QVERIFY(reg.OpenKey(Key, true));
        reg.WriteInteger(QStringLiteral("FMain->Left"), 2);
        QCOMPARE(ReadFileBytes(busy), QByteArray("half written"));

        // Closing the last descriptor drops the lock, which turns the file into a leftover that
        // the next write may clear away.
        writer.close();
        reg.WriteInteger(QStringLiteral("FMain->Left"), 3);
        QCOMPARE(FHome->FolderEntries(), QStringList({"user.reg", "user.reg.lock"}));
        QCOMPARE(reg.ReadInteger(QStringLiteral("FMain->Left")), 3);
    }

    // Settings kept elsewhere and linked into the config folder: a write
    // replaces the link's target in its own folder, and the link stays.
    void writesThroughASymbolicLink_data() {
        QTest::addColumn<QString>("link"); // as the link spells its target
        QTest::addColumn<QByteArray>("before");
        const QByteArray valid = "REGEDIT4\n\n" + Section + "\"FMain->Top\"=dword:00000007\n\n";
        // The folder's path is known only at run time, so a placeholder stands for it until the
        // test replaces it.
        QTest::newRow("absolute link") << "@DOTFILES@/lumetta.reg" << valid;
        // A relative target counts from the folder that holds the link, here two levels below the
        // root of the temporary home, and not from the current directory.
        QTest::newRow("relative link") << "../../dotfiles/lumetta.reg" << valid;
        QTest::newRow("link to a link") << "@DOTFILES@/link.reg" << valid;
        // A null array, as opposed to an empty one, means that no target file is made at all.
        QTest::newRow("link to nothing yet") << "@DOTFILES@/lumetta.reg" << QByteArray();
        QTest::newRow("link to a file that does not parse")
            << "@DOTFILES@/lumetta.reg" << QByteArray("not a hive");
    }
    void writesThroughASymbolicLink() {
        QFETCH(QString, link);
        QFETCH(QByteArray, before);
        const QString dotfiles = FHome->Root() + QStringLiteral("/dotfiles");
        const QString target = dotfiles + QStringLiteral("/lumetta.reg");
        QVERIFY(QDir().mkpath(dotfiles));
        QVERIFY(QDir().mkpath(FHome->Folder()));
        if (!before.isNull()) {
            WriteFileBytes(target, before);
        }
        // Made in each row, needed or not, so that the list of files expected at the end is the
        // same for all of them.
        QVERIFY(QFile::link(target, dotfiles + QStringLiteral("/link.reg")));
        link.replace(QStringLiteral("@DOTFILES@"), dotfiles);
        // Stores the target exactly as spelled, so the relative row really makes a relative link.
        QCOMPARE(::symlink(QFile::encodeName(link).constData(),
                           QFile::encodeName(FHome->HivePath()).constData()),
                 0);

        TRegistry reg;
        QVERIFY(reg.OpenKey(Key, true));
        reg.WriteInteger(QStringLiteral("FMain->Left"), 5);

        char spelled[4096];
        const ssize_t length =
            ::readlink(QFile::encodeName(FHome->HivePath()).constData(), spelled, sizeof spelled);
        // readlink adds no terminating zero, so its result gives the length. On failure that is
        // -1, which becomes 0 here and yields an empty name that differs from the link.
        QCOMPARE(QFile::decodeName(QByteArray(spelled, std::max<ssize_t>(length, 0))), link);
        const std::optional<THive> hive = ParseHive(ReadFileBytes(target));
        QVERIFY(hive);
        const QString path = QStringLiteral("HKEY_CURRENT_USER\\") + Key;
        QVERIFY(hive->FindValue(path, QStringLiteral("FMain->Left")));
        // The earlier value survives where the target was a whole hive; the missing and the
        // unreadable target had none to keep.
        QCOMPARE(hive->FindValue(path, QStringLiteral("FMain->Top")).has_value(),
                 before.startsWith("REGEDIT4"));
        QCOMPARE(reg.ReadInteger(QStringLiteral("FMain->Left")), 5);
        // Nothing but the link is here: lock, new file and kept copy all belong beside the target.
        QCOMPARE(FHome->FolderEntries(), QStringList({"user.reg"}));
        // Beside the target: the target, its lock, the other link, and what
        // did not parse.
        const QStringList entries = QDir(dotfiles).entryList(QDir::Files | QDir::System);
        // The list is sorted by name, which puts the kept copy third, after link.reg and
        // lumetta.reg, and the lock last.
        if (before == "not a hive") {
            QCOMPARE(entries.size(), 4);
            QVERIFY(entries.at(2).startsWith(QStringLiteral("lumetta.reg.corrupt-")));
            QCOMPARE(entries.at(3), QStringLiteral("lumetta.reg.lock"));
        } else {
            QCOMPARE(entries, QStringList({"link.reg", "lumetta.reg", "lumetta.reg.lock"}));
        }
    }

    // A folder the user cannot write: the key still opens, since it exists,
    // but no write gets through, and each says so.
    void readOnlyFolderRefusesWrites() {
        FHome->WriteHive("REGEDIT4\n\n" + Section + "\"FMain->Left\"=dword:00000001\n\n");
        const QByteArray before = FHome->ReadHive();
        // The root must let other users pass, as the check runs as one of them; the folder itself
        // can then be read but takes no new entries.
        SetMode(FHome->Root(), 0755);
        SetMode(FHome->Folder(), 0555);
        // The first file the write cannot make is the lock beside the hive.
        const QString lock = FHome->HivePath() + QStringLiteral(".lock");
        // Permission bits do not hold root back, so this runs without privileges. Each check has
        // its own exit code, which tells the test where it failed.
        const int code = RunUnprivileged([&lock] {
            TRegistry reg;
            if (!reg.OpenKey(Key, true) || reg.ReadInteger(QStringLiteral("FMain->Left")) != 1) {
                return 2;
            }
            // One value that exists and one that does not: overwriting needs a new file in the
            // folder just as adding does.
            for (const QString& name : {QStringLiteral("FMain->Left"), QStringLiteral("New")}) {
                if (RegistryError([&] { reg.WriteInteger(name, 5); }) !=
                    SetFailed(name, lock, EACCES)) {
                    return 3;
                }
            }
            if (RegistryError([&] { reg.WriteString(QStringLiteral("S"), QStringLiteral("s")); }) !=
                SetFailed(QStringLiteral("S"), lock, EACCES)) {
                return 4;
            }
            if (reg.OpenKey(QStringLiteral("\\Software\\New"), true)) {
                return 5;
            }
            return 0;
        });
        // Put back before the checks, because QSKIP and a failed QCOMPARE leave the function at
        // once.
        SetMode(FHome->Folder(), 0755);
        if (code == CannotDropPrivileges) {
            QSKIP("running as root and unable to become another user, so no folder is read-only");
        }
        QCOMPARE(code, 0);
        QCOMPARE(FHome->ReadHive(), before);
        QVERIFY(FHome->FolderEntries().filter(QStringLiteral(".tmp-")).isEmpty());
    }

    // A config folder that cannot be made: nothing opens with create, and
    // nothing is made on the way.
    void uncreatableFolderFailsTheOpen_data() {
        QTest::addColumn<QString>("obstacle");
        QTest::newRow("the config home is a file") << "file";
        QTest::newRow("the lumetta folder is a file") << "lumetta file";
        QTest::newRow("the config home cannot be written") << "read-only";
    }
    void uncreatableFolderFailsTheOpen() {
        QFETCH(QString, obstacle);
        if (obstacle == QLatin1String("file")) {
            WriteFileBytes(FHome->Home(), "not a folder");
        } else if (obstacle == QLatin1String("lumetta file")) {
            QDir().mkpath(FHome->Home());
            WriteFileBytes(FHome->Folder(), "not a folder");
        } else {
            QDir().mkpath(FHome->Home());
            SetMode(FHome->Root(), 0755);
            SetMode(FHome->Home(), 0555);
        }
        // Opening fails with create and without it, so the object ends up with no key. The write
        // is then refused with the short message, which names no file.
        auto open = [] {
            TRegistry reg;
            if (reg.OpenKey(Key, true) || reg.OpenKey(Key, false)) {
                return 2;
            }
            return RegistryError([&] { reg.WriteInteger(QStringLiteral("X"), 1); }) ==
                           SetFailed(QStringLiteral("X"))
                       ? 0
                       : 3;
        };
        const bool readOnly = obstacle == QLatin1String("read-only");
        // A file where a folder should be stops root as well, so just the read-only row has to
        // give up privileges.
        const int code = readOnly ? RunUnprivileged(open) : open();
        SetMode(FHome->Home(), 0755);
        if (code == CannotDropPrivileges) {
            QSKIP("running as root and unable to become another user, so no folder is read-only");
        }
        QCOMPARE(code, 0);
        // Asks for a folder rather than for existence, because in one row a plain file stands at
        // that path on purpose.
        QVERIFY(!QFileInfo(FHome->Folder()).isDir());
    }
};

QTEST_GUILESS_MAIN(TestHiveFile)
#include "tst_hivefile.moc"
