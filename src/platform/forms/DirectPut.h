// SPDX-License-Identifier: MIT
#pragma once

class QImage;
class QRect;
class QWidget;

// Sending a window's pixels to the screen without Qt: the steady state of a
// monitor changes a few glyph cells once a second, and Qt's repaint and
// backing-store flush cost more than the cells themselves. Each window system
// has its own implementation in a folder of its own (linux/: X11, one
// PutImage request on the connection of Qt's xcb platform); where there is
// none, as on Qt's offscreen or Wayland platform, the window cannot be
// reached this way and the caller paints through Qt.

// Whether PutWindowPixels reaches the window now: it is shown on the native
// window system, whose pixel layout is the one of Qt's backing-store image.
bool CanPutWindowPixels(QWidget* window);

// Sends area (in device pixels) of image, the window's whole backing-store
// image, to the same area of the window on the screen. Only after
// CanPutWindowPixels said yes for the window. While a TPutHold is alive the
// request waits in the connection's buffer; otherwise it is sent at once.
void PutWindowPixels(QWidget* window, const QImage& image, const QRect& area);

// Holds back the sending of puts until the hold ends, so that all the puts
// of one refresh reach the window system in one write. Holds may nest (a
// refresh inside a modal box's loop); each sends what waits as it ends.
class TPutHold {
public:
    TPutHold();
    ~TPutHold();
    TPutHold(const TPutHold&) = delete;
    TPutHold& operator=(const TPutHold&) = delete;
};
