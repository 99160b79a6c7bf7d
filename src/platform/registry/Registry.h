// SPDX-License-Identifier: MIT
#pragma once

#include "core/Exception.h"
#include "registry/HiveFile.h"
#include "registry/RegistryValue.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

using HKEY = std::uint32_t;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_DYN_DATA = 0x80000006u;

// Access to the registry: HKEY_CURRENT_USER is the user's hive file,
// HKEY_DYN_DATA the live performance statistics. One key is open at a time.
// Every call looks at the hive on disk, so instances in several processes see
// each other's writes: the process keeps the last hive it read, but takes it
// again only while the file's state proves it unchanged (see THiveFile). The
// calls that read therefore change what the process keeps, and so does each
// reading of the processor usage, which moves its baseline: none of them is
// const.
class TRegistry {
public:
    TRegistry();
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    HKEY RootKey() const { return FRootKey; }
    // A different root closes the open key; the same root does nothing.
    void SetRootKey(HKEY value);

    // Opens a key by a path relative to the open key, or to the root when no
    // key is open or the path starts with a backslash. With canCreate the key
    // and any missing key above it are made. True on success; on failure the
    // key open before stays open.
    bool OpenKey(const QString& key, bool canCreate);
    void CloseKey();
    bool HasOpenKey() const { return FOpen; }
    // The open key's path below the root, without a leading backslash.
    QString CurrentPath() const { return FCurrentPath; }

    // A REG_DWORD as a signed number; shorter data is zero-extended.
    std::int32_t ReadInteger(const QString& name);
    bool ReadBool(const QString& name);
    // A REG_SZ or REG_EXPAND_SZ up to its first zero byte; empty when absent.
    QString ReadString(const QString& name);
    // Copies REG_BINARY data into the start of buffer; returns the number of
    // bytes copied, 0 for an absent value (buffer untouched).
    int ReadBinaryData(const QString& name, void* buffer, int bufSize);
    // Whether the open key holds the value, of whatever type.
    bool ValueExists(const QString& name);
    // Whether the open key's value stood on a line of the settings file that
    // does not parse: it reads as absent, and the trouble told of the file
    // says that such a value takes its default.
    bool ValueLost(const QString& name);

    void WriteInteger(const QString& name, std::int32_t value);
    void WriteBool(const QString& name, bool value);
    // Strings are kept as the system's bytes (see FromSystemBytes), so a file
    // name that is not valid UTF-8 reads back as the same name.
    void WriteString(const QString& name, const QString& value);

    // With lazy writing on, this object holds its writes, and the keys its
    // OpenKey makes, and reads them back, until Flush writes them all to
    // the settings file in one locked, durable update: a handler that writes
    // several values, one open-write-close cycle each, then costs one
    // replace of the file, and a crash leaves the file as it was before the
    // handler or as it is after it, never half of it. Off, each write is on
    // disk when it returns. Off for a new object; the program turns it on.
    bool LazyWrite() const { return FLazyWrite; }
    void SetLazyWrite(bool value) { FLazyWrite = value; }
    // Writes what lazy writing held, if anything. When the file cannot take
    // it, raises the write error of the first value held (or of the first
    // key made, when no value was written), with the file and the reason;
    // what was held is dropped either way, as the next save writes it again.
    void Flush();

    // The trouble this object met with the settings file, a file that cannot
    // be read or parsed, each told once while it lasts: the keys then read
    // as absent, so the defaults are used, and the user must learn that. The
    // store never shows it itself, as a box runs an event loop and other
    // handlers would run in the middle of a read or write: the handler that
    // used this object reports it once its own step is done. Taking forgets.
    std::vector<ERegistryException> TakeTrouble();

    // The error of a value that could not be written because its key could
    // not be made: with the file and the reason when the last OpenKey that
    // had to make a key failed to, as a refused write reports them.
    ERegistryException SetDataFailed(const QString& name) const;

private:
    std::optional<QString> ResolvePath(const QString& key) const;
    bool OpenHiveKey(const QString& path, bool canCreate);
    // The value under the open key, or nothing when absent. Under
    // HKEY_DYN_DATA only its type and size: the data is computed by
    // LiveData, since reading the processor usage moves its baseline.
    std::optional<TRegValue> FindValue(const QString& name);
    QByteArray LiveData(const QString& name, const TRegValue& found);
    void WriteValue(const QString& name, const TRegValue& value);

    // The trouble met and not yet taken; what no one took when the object
    // goes is written to the standard error output rather than lost.
    std::vector<ERegistryException> FTrouble;
    // What lazy writing holds: the keys made and the values written, in
    // the order they came; and the first of each, for the error.
    THive FHeld;
    std::optional<QString> FFirstKeyHeld;
    std::optional<QString> FFirstValueHeld;
    bool FLazyWrite = false;
    // How the last key this object had to make failed, if it did.
    THiveFile::TUpdateResult FCreateFailure;
    HKEY FRootKey = HKEY_CURRENT_USER;
    bool FOpen = false;
    QString FCurrentPath;
};
