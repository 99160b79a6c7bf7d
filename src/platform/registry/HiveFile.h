// SPDX-License-Identifier: MIT
#pragma once

#include "registry/Hive.h"
#include "registry/HiveText.h"

#include <QString>
#include <functional>
#include <memory>

// The hive kept in one file, and its durable updates. Readers take no lock:
// a writer never changes the file in place but replaces it whole, so a reader
// sees either the old file or the new one.
class THiveFile {
public:
    explicit THiveFile(QString path) : FPath(std::move(path)) {}

    // The user's hive, $XDG_CONFIG_HOME/lumetta/user.reg (~/.config when the
    // variable is unset, empty or relative; the home folder is $HOME, or the
    // user database's when that is unset or empty). Looked up afresh at
    // every call, so that a change of the environment takes effect at the
    // next access.
    static QString UserHivePath();

    const QString& Path() const { return FPath; }

    enum class TState {
        Missing,    // no file yet: an empty hive
        Loaded,     // the file parsed
        Corrupt,    // a line of the file does not parse: what it holds reads as absent
        Unreadable, // the file is there but cannot be read
    };
    struct TContents {
        TState State = TState::Missing;
        // Why an unreadable file could not be read: an errno value or one of
        // the library's own reasons (FileErrorText).
        int Error = 0;
        // Never null; empty unless loaded or corrupt, where it holds what
        // the lines that parse hold. Shared with the cache of the last hive
        // read, so that a dozen reads of a large file cost no copies.
        std::shared_ptr<const THive> Hive;
        // The lines of a corrupt file that do not parse; null otherwise.
        std::shared_ptr<const THiveTextFaults> Faults = nullptr;
    };
    // Reads the file, or takes the hive kept from the last read while the
    // file's state proves it unchanged, and keeps what it read for the next
    // call, of whichever object: the process keeps one hive.
    TContents Load();

    // Nothing failed, or the file that could not be made, locked, read or
    // written, and why (FileErrorText).
    struct TUpdateResult {
        int Error = 0;
        QString File;
        bool Done() const { return Error == 0; }
    };

    // Applies one change to what is on disk now, so that whatever another
    // process wrote meanwhile stays. Under an exclusive lock on a lock file
    // beside the file replaced (the hive, or the file its symbolic links
    // lead to), waited for LockWaitMs at most (a plain wait, during
    // which no event is handled; a lock held longer fails the update with
    // ELockHeld): re-reads the hive, keeps a synced copy of a corrupt one
    // aside (never overwriting an earlier one) and keeps what its lines that
    // parse hold, applies the change, which returns whether
    // it changed anything, and when it did writes a new file beside the hive,
    // syncs it, renames it over the hive and syncs the folder. A crash at any
    // moment leaves the old file or the new one. Makes the folders up to the
    // hive's when they are missing.
    TUpdateResult Update(const std::function<bool(THive&)>& change);
    // Another instance holds the lock for the update of one value, a few
    // milliseconds; this is long enough for a slow disk and short enough
    // that the windows, which are not painted meanwhile, are not missed.
    static constexpr int LockWaitMs = 1000;

    // Called with the new file's name once it is complete and synced, just
    // before it replaces the hive. A hook that returns false stops the update
    // there, as a crash would, leaving the new file behind; the update then
    // fails with ECANCELED. For tests; an empty hook is the normal course. Returns the old hook.
    using TBeforeReplaceHook = std::function<bool(const QString& newFile)>;
    static TBeforeReplaceHook SetBeforeReplaceHook(TBeforeReplaceHook hook);

private:
    QString FPath;
};
