// SPDX-License-Identifier: MIT
#pragma once

// Makes the Japanese Windows font names that forms ask for resolve to an
// installed Japanese font of the same kind. Without it, "ＭＳ Ｐゴシック"
// resolves to the default Latin font with a wide Japanese fallback, whose
// captions no longer fit their controls. Call before the first form is built.
void InstallFontSubstitutes();
