// SPDX-License-Identifier: MIT
#include "registry/Registry.h"

#include "core/Exception.h"
#include "core/SystemBytes.h"
#include "registry/DynData.h"
#include "registry/HiveFile.h"
#include "stats/PerfStats.h"

#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {
const QString CurrentUserRoot = QStringLiteral("HKEY_CURRENT_USER");

// The hive file names keys by their full path, root included.
QString HivePath(const QString& path) {
    return path.isEmpty() ? CurrentUserRoot : CurrentUserRoot + QLatin1Char('\\') + path;
}

// The trouble told last, while it lasts.
struct TTrouble {
    QString Path;
    THiveFile::TState State;
    int Error;
    std::optional<THiveTextFaults> Faults;
    bool operator==(const TTrouble&) const = default;
};

std::optional<TTrouble>& Told() {
    static std::optional<TTrouble> told;
    return told;
}

// The user's hive as it is now; its trouble, if new, is added to tell for
// the caller to hand over. A file that cannot be read reads as holding
// nothing, one with lines that do not parse as holding what the others hold,
// so reads take their defaults, and the user must learn why (where, in a file
// that does not parse) and what becomes of the file. A trouble is told once
// while it lasts: once the file has read or been written well, or has another
// trouble, it is told anew.
THiveFile::TContents LoadUserHive(std::vector<ERegistryException>& tell) {
    THiveFile file(THiveFile::UserHivePath());
    THiveFile::TContents contents = file.Load();
    std::optional<TTrouble>& told = Told();
    if (contents.State != THiveFile::TState::Corrupt &&
        contents.State != THiveFile::TState::Unreadable) {
        told.reset();
        return contents;
    }
    TTrouble trouble{file.Path(), contents.State, contents.Error, std::nullopt};
    if (contents.Faults) {
        // Only the lines are compared; the values they lost come with them.
        trouble.Faults.emplace();
        trouble.Faults->Lines = contents.Faults->Lines;
        trouble.Faults->Count = contents.Faults->Count;
    }
    if (told == trouble) {
        return contents;
    }
    told = trouble;
    if (contents.State == THiveFile::TState::Corrupt) {
        std::vector<std::pair<qsizetype, QString>> lines;
        for (const THiveTextFault& fault : contents.Faults->Lines) {
            lines.emplace_back(fault.Line, fault.ExpectedText());
        }
        tell.push_back(ERegistryException::SettingsNotParsed(
            file.Path(), QFileInfo(file.Path()).fileName(), lines, contents.Faults->Count));
    } else {
        tell.push_back(ERegistryException::SettingsUnreadable(file.Path(), contents.Error));
    }
    return contents;
}
} // namespace

ERegistryException TRegistry::SetDataFailed(const QString& name) const {
    if (FCreateFailure.Done()) {
        return ERegistryException::SetDataFailed(name);
    }
    return ERegistryException::SetDataFailed(name, FCreateFailure.File, FCreateFailure.Error);
}

std::vector<ERegistryException> TRegistry::TakeTrouble() {
    return std::exchange(FTrouble, {});
}

TRegistry::TRegistry() = default;

TRegistry::~TRegistry() {
    CloseKey();
    // Held writes are the caller's to flush; the ones left are written
    // rather than lost, and a failure is told as the trouble left is.
    try {
        Flush();
    } catch (const ERegistryException& error) {
        FTrouble.push_back(error);
    }
    for (const ERegistryException& report : FTrouble) {
        std::fprintf(stderr, "%s\n", report.what());
    }
}

void TRegistry::SetRootKey(HKEY value) {
    if (value != FRootKey) {
        CloseKey();
        FRootKey = value;
    }
}

void TRegistry::CloseKey() {
    // Every write is already on disk; closing only forgets the key.
    FOpen = false;
    FCurrentPath.clear();
}

std::optional<QString> TRegistry::ResolvePath(const QString& key) const {
    const bool fromRoot = key.startsWith(QLatin1Char('\\'));
    QString path = fromRoot ? key.mid(1) : key;
    if (path.endsWith(QLatin1Char('\\'))) {
        path.chop(1);
    }
    if (!path.isEmpty()) {
        // An empty segment names no key, and no REGEDIT section can carry a
        // line break. Looked at in place: the statistics' keys are opened at
        // every refresh.
        bool segmentEmpty = true;
        for (const QChar c : std::as_const(path)) {
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r') ||
                (c == QLatin1Char('\\') && segmentEmpty)) {
                return std::nullopt;
            }
            segmentEmpty = c == QLatin1Char('\\');
        }
        if (segmentEmpty) {
            return std::nullopt;
        }
    }
    if (fromRoot || !FOpen || FCurrentPath.isEmpty()) {
        return path;
    }
    return path.isEmpty() ? FCurrentPath : FCurrentPath + QLatin1Char('\\') + path;
}

bool TRegistry::OpenHiveKey(const QString& path, bool canCreate) {
    // The root itself is always there.
    if (path.isEmpty()) {
        return true;
    }
    const QString key = HivePath(path);
    if (FHeld.KeyExists(key) || LoadUserHive(FTrouble).Hive->KeyExists(key)) {
        return true;
    }
    if (!canCreate) {
        return false;
    }
    if (FLazyWrite) {
        FHeld.CreateKey(key);
        if (!FFirstKeyHeld) {
            FFirstKeyHeld = path;
        }
        return true;
    }
    const auto created = THiveFile(THiveFile::UserHivePath()).Update([&key](THive& hive) {
        // Another process may have made it since we looked.
        return !hive.KeyExists(key) && hive.CreateKey(key);
    });
    FCreateFailure = created;
    if (created.Done()) {
        Told().reset();
    }
    return created.Done();
}

bool TRegistry::OpenKey(const QString& key, bool canCreate) {
    FCreateFailure = {};
    const std::optional<QString> path = ResolvePath(key);
    if (!path) {
        return false;
    }
    bool opened = false;
    if (FRootKey == HKEY_CURRENT_USER) {
        opened = OpenHiveKey(*path, canCreate);
    } else if (FRootKey == HKEY_DYN_DATA) {
        // The statistics are fixed; creating a key there is not possible,
        // and asking to is no different from plain opening. A system without
        // the statistics' source has no keys at all.
        opened = DynDataKey(*path).has_value() && TPerfStats::Process().Available();
    }
    if (opened) {
        FOpen = true;
        FCurrentPath = *path;
    }
    return opened;
}

std::optional<TRegValue> TRegistry::FindValue(const QString& name) {
    if (!FOpen) {
        throw ERegistryException::GetDataFailed(name);
    }
    if (FRootKey == HKEY_DYN_DATA) {
        if (!IsDynDataValue(name)) {
            return std::nullopt;
        }
        return TRegValue{REG_BINARY, QByteArray(DynDataValueSize, '\0')};
    }
    if (FRootKey != HKEY_CURRENT_USER) {
        return std::nullopt;
    }
    // What this object holds back is what it reads.
    if (std::optional<TRegValue> held = FHeld.FindValue(HivePath(FCurrentPath), name)) {
        return held;
    }
    // A hive that cannot be read holds nothing as far as readers go, one that
    // does not parse what its lines that do parse hold.
    const THiveFile::TContents contents = LoadUserHive(FTrouble);
    return contents.Hive->FindValue(HivePath(FCurrentPath), name);
}

QByteArray TRegistry::LiveData(const QString& name, const TRegValue& found) {
    if (FRootKey != HKEY_DYN_DATA) {
        return found.Data;
    }
    const std::optional<TDynDataKey> key = DynDataKey(FCurrentPath);
    const std::optional<QByteArray> data = key ? ReadDynData(*key, name) : std::nullopt;
    if (!data) {
        throw ERegistryException::GetDataFailed(name);
    }
    return *data;
}

std::int32_t TRegistry::ReadInteger(const QString& name) {
    const std::optional<TRegValue> value = FindValue(name);
    // The size is looked at before the type, as the Windows call that fetches
    // at most four bytes fails before anyone can look at the type.
    if (!value || value->Data.size() > 4) {
        throw ERegistryException::GetDataFailed(name);
    }
    if (value->Type != REG_DWORD) {
        throw ERegistryException::InvalidDataType(name);
    }
    const QByteArray data = LiveData(name, *value);
    // Shorter data is zero-extended, as the bytes a read does not fill keep
    // the zero they start with.
    std::array<char, sizeof(std::int32_t)> bytes{};
    std::copy(data.cbegin(), data.cend(), bytes.begin());
    return qFromLittleEndian<std::int32_t>(bytes.data());
}

bool TRegistry::ReadBool(const QString& name) {
    return ReadInteger(name) != 0;
}

QString TRegistry::ReadString(const QString& name) {
    const std::optional<TRegValue> value = FindValue(name);
    if (!value) {
        return {};
    }
    if (value->Type != REG_SZ && value->Type != REG_EXPAND_SZ) {
        throw ERegistryException::InvalidDataType(name);
    }
    const QByteArray data = LiveData(name, *value);
    const qsizetype zero = data.indexOf('\0');
    // A file name is bytes, which need not be UTF-8; they come back unchanged.
    return FromSystemBytes(zero < 0 ? data : data.first(zero));
}

bool TRegistry::ValueLost(const QString& name) {
    if (!FOpen || FRootKey != HKEY_CURRENT_USER || FHeld.FindValue(HivePath(FCurrentPath), name)) {
        return false;
    }
    const THiveFile::TContents contents = LoadUserHive(FTrouble);
    return contents.Faults && contents.Faults->Lost.FindValue(HivePath(FCurrentPath), name);
}

bool TRegistry::ValueExists(const QString& name) {
    return FindValue(name).has_value();
}

int TRegistry::ReadBinaryData(const QString& name, void* buffer, int bufSize) {
    const std::optional<TRegValue> value = FindValue(name);
    if (!value) {
        return 0;
    }
    const qsizetype capacity = buffer ? std::max(bufSize, 0) : 0;
    if (value->Type != REG_BINARY || value->Data.size() > capacity) {
        throw ERegistryException::InvalidDataType(name);
    }
    const QByteArray data = LiveData(name, *value);
    if (!data.isEmpty()) {
        std::memcpy(buffer, data.constData(), static_cast<std::size_t>(data.size()));
    }
    return static_cast<int>(data.size());
}

void TRegistry::WriteValue(const QString& name, const TRegValue& value) {
    // The statistics are read-only, and there is no key to write into.
    if (!FOpen || FRootKey != HKEY_CURRENT_USER) {
        throw ERegistryException::SetDataFailed(name);
    }
    const QString key = HivePath(FCurrentPath);
    if (FLazyWrite) {
        FHeld.SetValue(key, name, value);
        if (!FFirstValueHeld) {
            FFirstValueHeld = name;
        }
        return;
    }
    const auto written = THiveFile(THiveFile::UserHivePath()).Update([&](THive& hive) {
        return hive.SetValue(key, name, value);
    });
    if (!written.Done()) {
        throw ERegistryException::SetDataFailed(name, written.File, written.Error);
    }
    Told().reset();
}

void TRegistry::Flush() {
    if (FHeld.IsEmpty()) {
        return;
    }
    const THive held = std::exchange(FHeld, {});
    // A value names the error rather than a key made for it.
    const QString first = FFirstValueHeld.value_or(FFirstKeyHeld.value_or(QString()));
    FFirstValueHeld.reset();
    FFirstKeyHeld.reset();
    const auto written = THiveFile(THiveFile::UserHivePath()).Update([&held](THive& hive) {
        bool changed = false;
        for (std::size_t s = 0; s < held.SectionCount(); ++s) {
            const QString key = held.SectionPath(s);
            // Another process may have made it since we looked.
            if (!hive.KeyExists(key)) {
                changed = hive.CreateKey(key) || changed;
            }
            held.ForEachValue(s, [&](QStringView name, std::uint32_t type, QByteArrayView data) {
                changed = hive.SetValue(key, name, type, data) || changed;
            });
        }
        return changed;
    });
    if (!written.Done()) {
        throw ERegistryException::SetDataFailed(first, written.File, written.Error);
    }
    Told().reset();
}

void TRegistry::WriteInteger(const QString& name, std::int32_t value) {
    WriteValue(name, TRegValue{REG_DWORD, DwordData(static_cast<std::uint32_t>(value))});
}

void TRegistry::WriteBool(const QString& name, bool value) {
    WriteValue(name, TRegValue{REG_DWORD, DwordData(value ? 1 : 0)});
}

void TRegistry::WriteString(const QString& name, const QString& value) {
    WriteValue(name, TRegValue{REG_SZ, ToSystemBytes(value)});
}
