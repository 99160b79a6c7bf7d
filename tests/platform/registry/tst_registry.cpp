// SPDX-License-Identifier: MIT
#include "core/Exception.h"
#include "registry/DynData.h"
#include "registry/Registry.h"
#include "stats/PerfStats.h"
#include "support/Files.h"
#include "support/TempConfigHome.h"

#include <QtTest>
#include <memory>

namespace {
// Both this path and StatData are written from the root without a leading backslash, which is the
// form CurrentPath() reports. That lets the open rules use one constant as the path to open and as
// the expected result.
const QString Key = QStringLiteral("Software\\qel\\RIREzura");
const QString StatData = QStringLiteral("PerfStats\\StatData");

// LUMETTA_FIXTURES must expand to a string literal, because it is joined to "/" at compile time.
QString Fixture(const QString& name) {
    return QStringLiteral(LUMETTA_FIXTURES "/") + name;
}

// The three message helpers repeat the registry's error texts character for character, since
// outcomes are compared as whole strings. A wording change in the registry has to be made here
// too.
QString GetFailed(const QString& name) {
    return QStringLiteral("'%1' の取得に失敗しました").arg(name);
}
// Part of this text is in half-width katakana, unlike the other two messages. Normalising it to
// full width would make the comparisons fail.
QString BadType(const QString& name) {
    return QStringLiteral("'%1' のﾃﾞｰﾀ型が不正です").arg(name);
}
QString SetFailed(const QString& name) {
    return QStringLiteral("'%1' の設定に失敗しました").arg(name);
}

// Runs one operation and describes its outcome as text, so that results and
// errors of every kind share one column: "= <result>" or "! <message>".
QString Outcome(TRegistry& reg, const QString& op, const QString& name, int bufSize) {
    // Only ERegistryException becomes text. An exception of another type leaves this function
    // instead of being reported as an outcome.
    try {
        if (op == QLatin1String("ReadInteger")) {
            return QStringLiteral("= %1").arg(reg.ReadInteger(name));
        }
        if (op == QLatin1String("ReadBool")) {
            return QStringLiteral("= %1").arg(reg.ReadBool(name) ? "true" : "false");
        }
        if (op == QLatin1String("ReadString")) {
            // The quotes keep an empty result visible: it reads = "" rather than a bare equals
            // sign.
            return QStringLiteral("= \"%1\"").arg(reg.ReadString(name));
        }
        if (op == QLatin1String("ReadBinaryData")) {
            // The buffer starts filled with EE so that untouched bytes show.
            QByteArray buffer(8, '\xEE');
            // The buffer holds 8 bytes, so bufSize must not exceed 8. The rows pass 2 or 4, which
            // leaves a tail of EE bytes that would reveal a write past the limit.
            const int count = reg.ReadBinaryData(name, buffer.data(), bufSize);
            // The count comes first and the whole buffer follows in hex, so two bytes 0a 0b read
            // into a limit of 4 give "= 2 0a0beeeeeeeeeeee".
            return QStringLiteral("= %1 %2").arg(count).arg(QString::fromLatin1(buffer.toHex()));
        }
        // The table has no column for a value to write, so the three writes use fixed ones. The
        // rows that write all expect a refusal, where the value plays no part.
        if (op == QLatin1String("WriteInteger")) {
            reg.WriteInteger(name, 1);
        } else if (op == QLatin1String("WriteBool")) {
            reg.WriteBool(name, true);
        } else if (op == QLatin1String("WriteString")) {
            reg.WriteString(name, QStringLiteral("x"));
        } else {
            // Without a "= " or "! " prefix this text matches no expected outcome, so a misspelt
            // operation fails its row instead of passing unnoticed.
            return QStringLiteral("unknown operation");
        }
        return QStringLiteral("= written");
    } catch (const ERegistryException& error) {
        return QStringLiteral("! ") + error.Message();
    }
}
} // namespace

// Qt Test runs the private slots and pairs each test with the function of the same name ending in
// _data. init() and cleanup() run around every data row, so each row starts from a fresh copy of
// the fixture hive and may change or delete it. The statistics folder is static state of
// TPerfStats, so it is set once for the whole run and put back at the end.
class TestRegistry : public QObject {
    Q_OBJECT

private:
    // Owns the temporary home of the current row. It is null between cleanup() and the next
    // init().
    std::unique_ptr<TTempConfigHome> FHome;

private slots:
    // Fixed input makes the usage figure predictable; the statistics rows below expect exact bytes
    // from it.
    void initTestCase() {
        TPerfStats::SetProcessSourceFolder(QStringLiteral(LUMETTA_STATS_FIXTURES "/proc/fields8"));
    }
    // The folder is static and would outlive this test object, so the default is put back.
    void cleanupTestCase() {
        TPerfStats::SetProcessSourceFolder(TPerfStats::DefaultSourceFolder());
    }
    void init() {
        FHome = std::make_unique<TTempConfigHome>();
        // QVERIFY returns on failure, so the hive is not written into an invalid home.
        QVERIFY(FHome->IsValid());
        FHome->WriteHive(ReadFileBytes(Fixture(QStringLiteral("hive/rules.reg"))));
    }
    // Destroying the home here keeps two from overlapping: make_unique in init() builds the new
    // object before the assignment would release an old one.
    void cleanup() { FHome.reset(); }

    // Every read and write rule, against the values of hive/rules.reg under
    // the program's key, and against the statistics. An empty key means
    // that no key is open.
    void valueRules_data() {
        QTest::addColumn<HKEY>("root");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("bufSize");
        QTest::addColumn<QString>("outcome");
        const HKEY cu = HKEY_CURRENT_USER;
        const HKEY dyn = HKEY_DYN_DATA;
        // Returns a reference so that the cells can be streamed into the new row. They must follow
        // the column order: root, key, op, name, bufSize, outcome. Only ReadBinaryData uses
        // bufSize; the other operations pass 0.
        auto row = [](const char* title) -> QTestData& { return QTest::newRow(title); };

        row("integer") << cu << Key << "ReadInteger"
                       << "Int" << 0 << "= 100";
        row("integer, another case of the name") << cu << Key << "ReadInteger"
                                                 << "int" << 0 << "= 100";
        row("integer, negative") << cu << Key << "ReadInteger"
                                 << "Negative" << 0 << "= -1";
        // 4660 is 0x1234, which fits in two bytes, 34 12 in little-endian order. The missing upper
        // bytes count as zero.
        row("integer, shorter data zero-extended") << cu << Key << "ReadInteger"
                                                   << "Dword2" << 0 << "= 4660";
        row("integer, absent") << cu << Key << "ReadInteger"
                               << "Nope" << 0 << "! " + GetFailed("Nope");
        // Data over 4 bytes is reported as a failed read even though the type is right.
        // ReadBinaryData differs here: it reports data that is too long as a bad type.
        row("integer, dword data longer than 4 bytes")
            << cu << Key << "ReadInteger"
            << "Dword5" << 0 << "! " + GetFailed("Dword5");
        // The size is within the limit here, so the check gets as far as the type and the message
        // changes.
        row("integer, string of 4 bytes") << cu << Key << "ReadInteger"
                                          << "Str" << 0 << "! " + BadType("Str");
        row("integer, binary") << cu << Key << "ReadInteger"
                               << "Bin4" << 0 << "! " + BadType("Bin4");
        // The size is checked first, as fetching at most 4 bytes fails first.
        row("integer, string longer than 4 bytes") << cu << Key << "ReadInteger"
                                                   << "Long" << 0 << "! " + GetFailed("Long");

        // The value is -1, so the flag is true for a number other than 1 as well.
        row("bool, non-zero") << cu << Key << "ReadBool"
                              << "Negative" << 0 << "= true";
        row("bool, zero") << cu << Key << "ReadBool"
                          << "Zero" << 0 << "= false";
        row("bool, absent") << cu << Key << "ReadBool"
                            << "Nope" << 0 << "! " + GetFailed("Nope");
        row("bool, mistyped") << cu << Key << "ReadBool"
                              << "Short" << 0 << "! " + BadType("Short");

        row("string") << cu << Key << "ReadString"
                      << "Str" << 0 << "= \"none\"";
        row("string, empty") << cu << Key << "ReadString"
                             << "Empty" << 0 << "= \"\"";
        // An absent string is no error, unlike an absent integer or flag. The result equals that
        // of the "Empty" value, so a caller cannot tell the two apart by ReadString alone.
        row("string, absent") << cu << Key << "ReadString"
                              << "Nope" << 0 << "= \"\"";
        // The text comes back as stored, with the %A% reference not expanded.
        row("string, expandable") << cu << Key << "ReadString"
                                  << "Expand" << 0 << "= \"%A%\"";
        row("string, ends at the first zero byte") << cu << Key << "ReadString"
                                                   << "WithZero" << 0 << "= \"ab\"";
        row("string, dword") << cu << Key << "ReadString"
                             << "Int" << 0 << "! " + BadType("Int");
        row("string, binary") << cu << Key << "ReadString"
                              << "Bin2" << 0 << "! " + BadType("Bin2");

        row("binary, 4 bytes") << cu << Key << "ReadBinaryData"
                               << "Bin4" << 4 << "= 4 01020304eeeeeeee";
        // bufSize is an upper limit, not a required length. The return value tells how many bytes
        // were filled, and the rest of the buffer keeps its EE filling.
        row("binary, fewer bytes than asked") << cu << Key << "ReadBinaryData"
                                              << "Bin2" << 4 << "= 2 0a0beeeeeeeeeeee";
        // Absence is reported by a count of 0, without an exception.
        row("binary, absent leaves the buffer") << cu << Key << "ReadBinaryData"
                                                << "Nope" << 4 << "= 0 eeeeeeeeeeeeeeee";
        row("binary, too long") << cu << Key << "ReadBinaryData"
                                << "Bin5" << 4 << "! " + BadType("Bin5");
        row("binary, dword") << cu << Key << "ReadBinaryData"
                             << "Int" << 4 << "! " + BadType("Int");
        row("binary, string") << cu << Key << "ReadBinaryData"
                              << "Short" << 4 << "! " + BadType("Short");
        // Data without a type is not accepted as binary; the type has to match.
        row("binary, REG_NONE") << cu << Key << "ReadBinaryData"
                                << "None" << 4 << "! " + BadType("None");

        // With an empty key valueRules() skips OpenKey. Reads then fail for strings and binary
        // data too, although a name that is merely absent from an open key gives those two an
        // empty result.
        row("read, no key open") << cu << ""
                                 << "ReadInteger"
                                 << "Int" << 0 << "! " + GetFailed("Int");
        row("string read, no key open") << cu << ""
                                        << "ReadString"
                                        << "Str" << 0 << "! " + GetFailed("Str");
        row("binary read, no key open") << cu << ""
                                        << "ReadBinaryData"
                                        << "Bin4" << 4 << "! " + GetFailed("Bin4");
        row("write, no key open") << cu << ""
                                  << "WriteInteger"
                                  << "Int" << 0 << "! " + SetFailed("Int");

        // The backslash belongs to the value's name here and does not separate keys. The whole
        // text is passed as the name while StatData is the open key.
        const QString usage = QStringLiteral("KERNEL\\RIREzura");
        // The value exists, so the complaint is about its type. A name that does not exist gives
        // the failed read seen further down.
        row("statistics, usage is binary, not an integer")
            << dyn << StatData << "ReadInteger" << usage << 0 << "! " + BadType(usage);
        row("statistics, usage is not a string")
            << dyn << StatData << "ReadString" << usage << 0 << "! " + BadType(usage);
        // The usage takes 4 bytes, so a limit of 2 is refused in the same way as hive data that is
        // too long.
        row("statistics, usage needs 4 bytes")
            << dyn << StatData << "ReadBinaryData" << usage << 2 << "! " + BadType(usage);
        // The bytes 25 00 00 00 are the little-endian integer 0x25, or 37, worked out from the
        // folder set in initTestCase(). The four EE bytes after them were not touched.
        row("statistics, usage in any case of the name")
            << dyn << StatData << "ReadBinaryData"
            << "kernel\\rirezura" << 4 << "= 4 25000000eeeeeeee";
        // Unknown names follow the same rules as in the hive: an error for integers, an empty
        // string for text and a count of 0 for binary data.
        row("statistics, other names absent, integer")
            << dyn << StatData << "ReadInteger"
            << "KERNEL\\Other" << 0 << "! " + GetFailed("KERNEL\\Other");
        row("statistics, other names absent, string") << dyn << StatData << "ReadString"
                                                      << "VMM" << 0 << "= \"\"";
        row("statistics, other names absent, binary")
            << dyn << StatData << "ReadBinaryData"
            << "VMM\\cpgUsed" << 4 << "= 0 eeeeeeeeeeeeeeee";
        // Writes are refused for a name that exists as well as for new ones, with the same message
        // as a write with no key open.
        row("statistics, integer write refused")
            << dyn << StatData << "WriteInteger" << usage << 0 << "! " + SetFailed(usage);
        row("statistics, bool write refused") << dyn << StatData << "WriteBool"
                                              << "New" << 0 << "! " + SetFailed("New");
        row("statistics, string write refused") << dyn << StatData << "WriteString"
                                                << "New" << 0 << "! " + SetFailed("New");
        row("statistics, write with no key open") << dyn << ""
                                                  << "WriteString"
                                                  << "New" << 0 << "! " + SetFailed("New");
    }
    void valueRules() {
        QFETCH(HKEY, root);
        QFETCH(QString, key);
        QFETCH(QString, op);
        QFETCH(QString, name);
        QFETCH(int, bufSize);
        QFETCH(QString, outcome);
        // Taken before the registry object exists, so opening the key is covered by the comparison
        // below as well.
        const QByteArray before = FHome->ReadHive();
        TRegistry reg;
        reg.SetRootKey(root);
        if (!key.isEmpty()) {
            // Opening without create means a key missing from the fixture fails here and is not
            // quietly added.
            QVERIFY(reg.OpenKey(key, false));
        }
        QCOMPARE(Outcome(reg, op, name, bufSize), outcome);
        // QCOMPARE has returned already if the outcome differed, so the expected text now tells
        // what happened. Unless it was a successful write, the hive must be the same byte for
        // byte, which also covers refused writes.
        if (!outcome.startsWith(QLatin1String("= written"))) {
            QCOMPARE(FHome->ReadHive(), before);
        }
    }

    // Which keys open, what a relative path is relative to, and that opening
    // without creating never writes.
    void openRules_data() {
        QTest::addColumn<HKEY>("root");
        QTest::addColumn<bool>("withHive");
        QTest::addColumn<QString>("openFirst"); // opened before, from the root
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("canCreate");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("currentPath"); // afterwards
        QTest::addColumn<bool>("hiveChanged");
        const HKEY cu = HKEY_CURRENT_USER;
        const HKEY dyn = HKEY_DYN_DATA;
        // Cells go in the order root, withHive, openFirst, path, canCreate, opened, currentPath,
        // hiveChanged. An empty openFirst means that no key is opened beforehand.
        auto row = [](const char* title) -> QTestData& { return QTest::newRow(title); };

        row("existing key") << cu << true << "" << Key << false << true << Key << false;
        // The current path keeps the letter case the caller passed and does not take over the
        // stored one.
        row("existing key, other letter case")
            << cu << true << ""
            << "software\\QEL\\rirezura" << false << true << "software\\QEL\\rirezura" << false;
        row("key above one with values")
            << cu << true << ""
            << "Software\\qel" << false << true << "Software\\qel" << false;
        // One trailing backslash is accepted and dropped from the current path. Two leave an empty
        // segment, which is refused further down.
        row("trailing backslash") << cu << true << ""
                                  << "Software\\" << false << true << "Software" << false;
        // An empty path succeeds and counts as an open key, so HasOpenKey() is true while
        // CurrentPath() is empty. An empty current path therefore does not prove that no key is
        // open.
        row("the root itself") << cu << true << ""
                               << "" << false << true << "" << false;
        row("missing key, not created") << cu << true << ""
                                        << "Software\\Nope" << false << false << "" << false;
        row("missing key, no hive file")
            << cu << false << "" << Key << false << false << "" << false;
        row("empty segment") << cu << true << ""
                             << "Software\\\\qel" << false << false << "" << false;
        // The first backslash means "from the root", and the second then leaves an empty segment
        // in front of Software.
        row("empty first segment") << cu << true << ""
                                   << "\\\\Software" << false << false << "" << false;
        row("empty last segment") << cu << true << ""
                                  << "Software\\\\" << false << false << "" << false;
        row("line break in a key") << cu << true << ""
                                   << "Soft\nware\\qel" << false << false << "" << false;
        row("carriage return in a key") << cu << true << ""
                                        << "Software\\qel\r" << false << false << "" << false;
        row("relative to the open key") << cu << true << "Software"
                                        << "qel\\RIREzura" << false << true << Key << false;
        // The leading backslash drops Software\qel as the starting point and does not appear in
        // the current path.
        row("backslash means from the root")
            << cu << true << "Software\\qel"
            << "\\Software" << false << true << "Software" << false;
        // Callers may try a path without losing their place: a failed open leaves the earlier key
        // open and its path unchanged.
        row("a failed open keeps the open key") << cu << true << "Software"
                                                << "Nope" << false << false << "Software" << false;
        row("existing key with create writes nothing")
            << cu << true << "" << Key << true << true << Key << false;
        // The hive changes although no value is written, so a key is stored even when it is empty.
        row("missing key created")
            << cu << true << ""
            << "Software\\qel\\New" << true << true << "Software\\qel\\New" << true;
        // Neither the file nor its folder exists in this row, so creating the key has to bring
        // back both, along with all three levels of the path.
        row("missing key and hive created")
            << cu << false << "" << Key << true << true << Key << true;
        row("created relative to the open key")
            << cu << true << "Software"
            << "New\\Deeper" << true << true << "Software\\New\\Deeper" << true;

        row("statistics, StartStat")
            << dyn << true << ""
            << "PerfStats\\StartStat" << false << true << "PerfStats\\StartStat" << false;
        row("statistics, StatData")
            << dyn << true << "" << StatData << false << true << StatData << false;
        row("statistics, StopStat, other case")
            << dyn << true << ""
            << "perfstats\\STOPSTAT" << false << true << "perfstats\\STOPSTAT" << false;
        row("statistics, from the root")
            << dyn << true << ""
            << "\\PerfStats\\StatData" << false << true << StatData << false;
        // The create flag has no effect on the statistics: known keys open without touching the
        // hive, and unknown ones stay closed in the rows below.
        row("statistics, create changes nothing")
            << dyn << true << "" << StatData << true << true << StatData << false;
        // Unlike a key above others in the hive, the parent of the statistics keys does not open.
        row("statistics, the key above") << dyn << true << ""
                                         << "PerfStats" << false << false << "" << false;
        row("statistics, another key") << dyn << true << ""
                                       << "PerfStats\\Other" << true << false << "" << false;
        // This key exists in the hive, but under the other root, so it is not found here.
        row("statistics, a settings key")
            << dyn << true << "" << Key << true << false << "" << false;
        // The path is taken relative to PerfStats\StatData and so names a key below it, not its
        // neighbour StartStat. The open fails and StatData stays open.
        row("statistics, relative to an open statistics key")
            << dyn << true << StatData << "StartStat" << false << false << StatData << false;
    }
    void openRules() {
        QFETCH(HKEY, root);
        QFETCH(bool, withHive);
        QFETCH(QString, openFirst);
        QFETCH(QString, path);
        QFETCH(bool, canCreate);
        QFETCH(bool, opened);
        QFETCH(QString, currentPath);
        QFETCH(bool, hiveChanged);
        // The folder goes as well as the file, so that the check below can notice an open that
        // makes the folder alone.
        if (!withHive) {
            QVERIFY(QFile::remove(FHome->HivePath()));
            QVERIFY(QDir(FHome->Folder()).removeRecursively());
        }
        // Read after the removal, so in rows without a hive any change is measured from the
        // missing file.
        const QByteArray before = FHome->ReadHive();
        TRegistry reg;
        reg.SetRootKey(root);
        if (!openFirst.isEmpty()) {
            QVERIFY(reg.OpenKey(openFirst, false));
        }
        QCOMPARE(reg.OpenKey(path, canCreate), opened);
        // A key is open afterwards if this open succeeded or an earlier one did, as failure does
        // not close it.
        QCOMPARE(reg.HasOpenKey(), opened || !openFirst.isEmpty());
        QCOMPARE(reg.CurrentPath(), currentPath);
        QCOMPARE(FHome->ReadHive() != before, hiveChanged);
        // An empty folder would not show up in the hive comparison, so it is looked for
        // separately.
        if (!withHive && !hiveChanged) {
            QVERIFY2(!QFileInfo::exists(FHome->Folder()), "an open without create made the folder");
        }
        if (hiveChanged) {
            // The new key opens afresh from another object.
            TRegistry other;
            // currentPath runs from the root, and a new object starts at HKEY_CURRENT_USER with no
            // key open, so the path resolves to the key just created. A separate object shows that
            // the key reached the hive and not just the state of the first one.
            QVERIFY(other.OpenKey(currentPath, false));
        }
    }

    // Changing the root closes the open key, while setting the root it already has leaves the key
    // open.
    void rootChange_data() {
        QTest::addColumn<HKEY>("from");
        QTest::addColumn<HKEY>("to");
        QTest::addColumn<bool>("stillOpen");
        QTest::newRow("settings to statistics") << HKEY_CURRENT_USER << HKEY_DYN_DATA << false;
        QTest::newRow("statistics to settings") << HKEY_DYN_DATA << HKEY_CURRENT_USER << false;
        QTest::newRow("settings to settings") << HKEY_CURRENT_USER << HKEY_CURRENT_USER << true;
        QTest::newRow("statistics to statistics") << HKEY_DYN_DATA << HKEY_DYN_DATA << true;
    }
    void rootChange() {
        QFETCH(HKEY, from);
        QFETCH(HKEY, to);
        QFETCH(bool, stillOpen);
        TRegistry reg;
        // Other tests rely on this default when they open Key without setting a root.
        QCOMPARE(reg.RootKey(), HKEY_CURRENT_USER);
        reg.SetRootKey(from);
        // Each root needs a key that exists under it, as neither path opens under the other root.
        QVERIFY(reg.OpenKey(from == HKEY_DYN_DATA ? StatData : Key, false));
        reg.SetRootKey(to);
        QCOMPARE(reg.RootKey(), to);
        QCOMPARE(reg.HasOpenKey(), stillOpen);
        if (!stillOpen) {
            QCOMPARE(reg.CurrentPath(), QString());
            // A relative path now starts from the new root.
            QCOMPARE(reg.OpenKey(QStringLiteral("qel"), false), false);
        }
    }

    // What a write stores is what the reads give back, typed as the rules
    // say: integers and flags as REG_DWORD, text as REG_SZ.
    void writesReadBack() {
        TRegistry reg;
        QVERIFY(reg.OpenKey(Key, true));
        // A negative number must survive storage as an unsigned 32-bit value: -20 is kept as
        // 0xFFFFFFEC and has to come back as -20.
        reg.WriteInteger(QStringLiteral("FMain->Left"), -20);
        reg.WriteBool(QStringLiteral("UseSkin"), true);
        reg.WriteBool(QStringLiteral("fsStayOnTop"), false);
        reg.WriteString(QStringLiteral("SkinFileName"), QStringLiteral("skin.bmp"));
        reg.WriteInteger(QStringLiteral("str"), 5); // replaces a string of another case
        // The checks below use a second object, so the values must come from the stored hive and
        // not from anything this one holds.
        reg.CloseKey();

        TRegistry other;
        QVERIFY(other.OpenKey(Key, false));
        QCOMPARE(other.ReadInteger(QStringLiteral("FMain->Left")), -20);
        // Flags are read as integers on purpose, to show that true is stored as 1 and false as 0.
        QCOMPARE(other.ReadInteger(QStringLiteral("UseSkin")), 1);
        QCOMPARE(other.ReadInteger(QStringLiteral("fsStayOnTop")), 0);
        QCOMPARE(other.ReadString(QStringLiteral("SkinFileName")), QStringLiteral("skin.bmp"));
        // The write to "str" must have replaced the fixture's "Str" and not added a second value
        // that differs only in case.
        QCOMPARE(other.ReadInteger(QStringLiteral("Str")), 5);
        // The replaced value has changed type along with its data, so reading it as a string is
        // now refused. The message carries the name as the caller spelt it.
        QCOMPARE(Outcome(other, QStringLiteral("ReadString"), QStringLiteral("Str"), 0),
                 "! " + BadType(QStringLiteral("Str")));
    }

    // The statistics' keys and values are found in any letter case, as
    // Qt's case-insensitive comparison has it (Unicode case folding, which
    // takes the Kelvin sign for a k), and only under their exact names.
    void dynDataNamesIgnoreCase_data() {
        QTest::addColumn<QString>("path");
        // The key is held as a plain integer so that -1 can stand for an empty result.
        QTest::addColumn<int>("key"); // -1: none
        // The path and the value of a row are checked independently; they share rows only because
        // they test the same kind of spelling.
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("isValue");
        QTest::newRow("as written")
            << "PerfStats\\StatData" << int(TDynDataKey::StatData) << "KERNEL\\RIREzura" << true;
        QTest::newRow("lower case")
            << "perfstats\\startstat" << int(TDynDataKey::StartStat) << "vmm\\cpgfree" << true;
        QTest::newRow("upper case")
            << "PERFSTATS\\STOPSTAT" << int(TDynDataKey::StopStat) << "KERNEL\\RIREZURA" << true;
        // The Kelvin sign is a single UTF-16 unit, just like the K it replaces, so the name keeps
        // its length.
        QTest::newRow("Kelvin sign") << "PerfStats\\StatData" << int(TDynDataKey::StatData)
                                     << QStringLiteral("\u212AERNEL\\RIREzura") << true;
        // A name that is too short and one that is too long rule out prefix matching in both
        // directions. The row after them, of equal length, rules out comparing lengths alone.
        QTest::newRow("one letter short") << "PerfStats\\StatDat" << -1 << "VMM\\cpgFre" << false;
        QTest::newRow("one letter more")
            << "PerfStats\\StatDatas" << -1 << "VMM\\cpgFreee" << false;
        QTest::newRow("same length, other name")
            << "PerfStats\\StatDatu" << -1 << "VMM\\cpgFrea" << false;
        // Case folding does not turn full-width letters into ASCII ones, so a lookalike letter is
        // a different name.
        QTest::newRow("full-width letter") << QStringLiteral("PerfStats\\StatDat\uFF41") << -1
                                           << QStringLiteral("VMM\\cpgFre\uFF45") << false;
    }
    void dynDataNamesIgnoreCase() {
        QFETCH(QString, path);
        QFETCH(int, key);
        QFETCH(QString, value);
        QFETCH(bool, isValue);
        const std::optional<TDynDataKey> found = DynDataKey(path);
        // Both branches are turned into int, so a path that was not found compares as -1 with the
        // table.
        QCOMPARE(found ? int(*found) : -1, key);
        QCOMPARE(IsDynDataValue(value), isValue);
    }
};

// The guiless main sets up a QCoreApplication, so the tests run without a display. The moc output
// is included after the class because Q_OBJECT is used in a source file, and the generated code
// needs the full class definition.
QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_registry.moc"
