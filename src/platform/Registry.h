#pragma once

#include <QString>
#include <cstdint>

using HKEY = std::uint32_t;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_DYN_DATA = 0x80000006u;

// Access to the registry: HKEY_CURRENT_USER is the user's hive file,
// HKEY_DYN_DATA the live performance statistics. One key is open at a time.
class TRegistry {
public:
    TRegistry();
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    HKEY RootKey() const { return FRootKey; }
    // A different root closes the open key; the same root does nothing.
    void SetRootKey(HKEY value);

    // Writes are on disk when they return, whatever this says.
    bool LazyWrite = true;

    // Opens a key by a path relative to the open key, or to the root when no
    // key is open or the path starts with a backslash. With canCreate the key
    // and any missing key above it are made. True on success.
    bool OpenKey(const QString& key, bool canCreate);
    void CloseKey();
    bool HasOpenKey() const { return FOpen; }
    QString CurrentPath() const { return FCurrentPath; }

    std::int32_t ReadInteger(const QString& name);
    bool ReadBool(const QString& name);
    QString ReadString(const QString& name);
    int ReadBinaryData(const QString& name, void* buffer, int bufSize);

    void WriteInteger(const QString& name, std::int32_t value);
    void WriteBool(const QString& name, bool value);
    void WriteString(const QString& name, const QString& value);

private:
    HKEY FRootKey = HKEY_CURRENT_USER;
    bool FOpen = false;
    QString FCurrentPath;
};
