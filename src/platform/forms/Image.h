// SPDX-License-Identifier: MIT
#pragma once

#include "forms/GraphicControl.h"
#include "graphics/Picture.h"

#include <memory>

// Shows its picture unscaled at its top-left corner and repaints whenever the
// picture changes, also when something is drawn on the picture's canvas.
class TImage : public TGraphicControl {
    Q_OBJECT

public:
    explicit TImage(QWidget* parent = nullptr);

    TPicture* Picture() const { return FPicture.get(); }

    // While on, the control takes the size of a picture that is not empty.
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);

protected:
    void Paint() override;

private:
    void PictureChanged();
    void AdjustSize();

    std::unique_ptr<TPicture> FPicture;
    bool FAutoSize = false;
};
