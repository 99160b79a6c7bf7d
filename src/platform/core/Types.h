// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QRect>

// A rectangle by its edges; right and bottom are exclusive, as on the canvas.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    // Built from a width and height because QRect's right() is inclusive: edges 10 and 30 give a
    // width of 20 and a right() of 29.
    QRect ToQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
    // Compares edges, so two empty rectangles at different places are unequal.
    friend bool operator==(const TRect&, const TRect&) = default;
};

inline TRect Rect(int left, int top, int right, int bottom) {
    return TRect{left, top, right, bottom};
}

// Moves opposite edges by the same amount, so the width and height stay as they were.
inline void OffsetRect(TRect& rect, int dx, int dy) {
    rect.Left += dx;
    rect.Right += dx;
    rect.Top += dy;
    rect.Bottom += dy;
}

struct TPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

using TColor = QColor;

inline const TColor clBlue = QColor(0, 0, 255);
inline const TColor clRed = QColor(255, 0, 0);
inline const TColor clWhite = QColor(255, 255, 255);
inline const TColor clBlack = QColor(0, 0, 0);
