// SPDX-License-Identifier: MIT
#include "ShippedSkins.h"

#include <QDir>
#include <QFileInfo>

// Joins the built-in relative path to programFolder and returns it with links and dots resolved,
// or empty when no directory is there.
QString ShippedSkinsFolder(const QString& programFolder) {
    const QFileInfo folder(QDir(programFolder).filePath(QStringLiteral(LUMETTA_SKINS_FROM_BINDIR)));
    return folder.isDir() ? folder.canonicalFilePath() : QString();
}
