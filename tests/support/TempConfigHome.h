#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A private XDG_CONFIG_HOME for one test: the registry's hive lands in a
// temporary folder, never in the real one. The old value comes back when the
// object goes. This is the one place a test swaps the config folder.
class TTempConfigHome {
public:
    TTempConfigHome();
    ~TTempConfigHome();
    TTempConfigHome(const TTempConfigHome&) = delete;
    TTempConfigHome& operator=(const TTempConfigHome&) = delete;

    bool IsValid() const { return FDir.isValid(); }
    // The temporary folder itself; XDG_CONFIG_HOME is a folder inside it.
    QString Root() const { return FDir.path(); }
    QString Home() const { return FDir.path() + QStringLiteral("/config"); }
    QString Folder() const { return Home() + QStringLiteral("/lumetta"); }
    QString HivePath() const { return Folder() + QStringLiteral("/user.reg"); }

    bool HiveExists() const;
    // The hive's bytes; a null array when there is no file.
    QByteArray ReadHive() const;
    // Puts a hive in place as a person or another program would, making the
    // folders first. False when it could not be written.
    bool WriteHive(const QByteArray& text) const;
    // The names in the hive's folder, sorted.
    QStringList FolderEntries() const;
    // Every name under the config home and in the hive's folder, so that a
    // test sees anything made there.
    QStringList ConfigEntries() const;

private:
    QTemporaryDir FDir;
    QByteArray FOld;
    bool FHadOld = false;
};
