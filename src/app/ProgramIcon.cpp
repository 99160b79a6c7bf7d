// SPDX-License-Identifier: MIT
#include "ProgramIcon.h"

#include "graphics/Bitmap.h"

#include <QPixmap>

// Decodes the icon from the program's embedded resources and wraps it as a QIcon.
QIcon ProgramIcon() {
    TBitmap icon;
    icon.LoadFromFile(QStringLiteral(":/artwork/icon.bmp"));
    return QIcon(QPixmap::fromImage(icon.Image()));
}
