// SPDX-License-Identifier: MIT
#pragma once

#include "core/Types.h"

class QPainter;
class TBitmap;

enum TBrushStyle { bsSolid, bsClear };

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
};

// A drawing surface: either a bitmap's picture, or a control's area while the
// control paints (origin at its top-left corner, clipped to its bounds).
// Rectangles exclude their right and bottom edges; whatever falls outside the
// surface is cut off. Pictures are never smoothed when scaled.
class TCanvas {
public:
    // A canvas that draws into the bitmap and tells it after every drawing.
    explicit TCanvas(TBitmap* bitmap);
    // A control's canvas: it draws only while a painter is bound to it.
    TCanvas() = default;
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TBrush Brush;

    // Fills the rectangle with the brush colour; a clear brush fills nothing.
    void FillRect(const TRect& rect);

    // Copies the source rectangle of a bitmap's canvas onto the destination
    // rectangle. Equal sizes give a plain copy, where the parts of the source
    // rectangle outside the source picture are left out; differing sizes
    // stretch by nearest neighbour, reading black outside the source picture.
    // A source canvas that belongs to a control has no pixels to give.
    void CopyRect(const TRect& dest, TCanvas* source, const TRect& src);

    // The whole picture, unscaled, with its top-left corner at (x, y).
    void Draw(int x, int y, const TBitmap* bitmap);

    // The whole picture scaled into the rectangle by nearest neighbour; equal
    // sizes give a plain copy, an empty rectangle draws nothing.
    void StretchDraw(const TRect& rect, const TBitmap* bitmap);

    // For the control that owns this canvas: the painter of the paint in
    // progress, or nullptr once it has ended.
    void SetPainter(QPainter* painter) { FPainter = painter; }

private:
    template <class F> void Paint(F&& draw);

    TBitmap* FBitmap = nullptr;
    QPainter* FPainter = nullptr;
};
