// SPDX-License-Identifier: MIT
#include "TempConfigHome.h"

#include <QDir>
#include <QFile>

// FOld alone cannot tell an unset variable from an empty one, since qgetenv gives an empty array
// for both, so FHadOld records which it was. Both are read before the body overwrites the
// variable.
TTempConfigHome::TTempConfigHome()
    : FOld(qgetenv("XDG_CONFIG_HOME")), FHadOld(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(Home()));
}

TTempConfigHome::~TTempConfigHome() {
    if (FHadOld) {
        qputenv("XDG_CONFIG_HOME", FOld);
    } else {
        qunsetenv("XDG_CONFIG_HOME");
    }
}

bool TTempConfigHome::HiveExists() const {
    return QFile::exists(HivePath());
}

QByteArray TTempConfigHome::ReadHive() const {
    return ReadFileBytes(HivePath());
}

void TTempConfigHome::WriteHive(const QByteArray& text) const {
    // Opening a file for writing does not create its folders, so the folder has to exist first.
    QDir().mkpath(Folder());
    WriteFileBytes(HivePath(), text);
}

QStringList TTempConfigHome::FolderEntries() const {
    // Hidden entries are listed too, and sorting by name gives a fixed order to compare against.
    return QDir(Folder()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                                    QDir::Name);
}

QByteArray ReadFileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

void WriteFileBytes(const QString& path, const QByteArray& data) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(data);
    }
}
