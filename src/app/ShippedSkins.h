// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The folder of the skins installed with the program, found from the
// program's own folder as the installation lays them out (bin/lumetta beside
// share/lumetta/skins under one prefix), so that a prefix moved elsewhere
// still finds them. Empty when there is no such folder, as in a build folder.
QString ShippedSkinsFolder(const QString& programFolder);
