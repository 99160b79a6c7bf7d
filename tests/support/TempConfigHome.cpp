/*
 * Points XDG_CONFIG_HOME at a folder inside a fresh temporary one while the object lives, and puts
 * the earlier state back at the end. The helpers build their paths from that temporary folder and
 * never look at the variable, so they find the hive even if a test changes it.
 */
#include "support/TempConfigHome.h"

#include "support/Files.h"

#include <QDir>
#include <QFile>

TTempConfigHome::TTempConfigHome()
    : FOld(qgetenv("XDG_CONFIG_HOME")), FHadOld(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(Home()));
}

TTempConfigHome::~TTempConfigHome() {
    // An unset variable and an empty one both read as an empty array, so the flag decides between
    // setting and removing.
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

bool TTempConfigHome::WriteHive(const QByteArray& text) const {
    return WriteFileBytes(HivePath(), text);
}

QStringList TTempConfigHome::FolderEntries() const {
    return QDir(Folder()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                                    QDir::Name);
}

QStringList TTempConfigHome::ConfigEntries() const {
    const auto filter = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden;
    QStringList names = QDir(Home()).entryList(filter);
    for (const QString& name : QDir(Folder()).entryList(filter)) {
        names << QStringLiteral("lumetta/") + name;
    }
    return names;
}
