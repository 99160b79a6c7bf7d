// SPDX-License-Identifier: MIT
#pragma once

#include "graphics/Bitmap.h"

#include <memory>

// What a picture control shows. The program only ever puts bitmaps in it.
class TPicture {
public:
    TPicture() : FBitmap(std::make_unique<TBitmap>()) {}

    TBitmap* Bitmap() const { return FBitmap.get(); }

private:
    std::unique_ptr<TBitmap> FBitmap;
};
