// SPDX-License-Identifier: MIT
#include "forms/Image.h"

#include "graphics/Canvas.h"

// Keeps the control's size and display in step with its bitmap: a change the bitmap reports
// reaches PictureChanged, which adjusts the bounds before it asks for a repaint.
TImage::TImage(QWidget* parent) : TGraphicControl(parent), FPicture(std::make_unique<TPicture>()) {
    FPicture->Bitmap()->OnChange = [this] { PictureChanged(); };
}

void TImage::SetAutoSize(bool value) {
    if (value == FAutoSize) {
        return;
    }
    FAutoSize = value;
    // Turning it off keeps the current bounds; no earlier size is restored.
    AdjustSize();
}

void TImage::PictureChanged() {
    AdjustSize();
    Invalidate();
}

void TImage::AdjustSize() {
    const TBitmap* bitmap = FPicture->Bitmap();
    if (FAutoSize && !bitmap->Empty()) {
        SetBounds(Left(), Top(), bitmap->Width(), bitmap->Height());
    }
}

void TImage::Paint() {
    Canvas()->Draw(0, 0, FPicture->Bitmap());
}
