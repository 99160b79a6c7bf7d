// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>

// The program's icon, read by the program's own BMP reader: Qt 6.4's loader
// behind QIcon(fileName) asks every image format plugin about the file first,
// which loads them all (and libjpeg) into a process that reads nothing but BMP.
QIcon ProgramIcon();
