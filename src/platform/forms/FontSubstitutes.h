// SPDX-License-Identifier: MIT
#pragma once

// Makes the Japanese Windows font names that forms ask for resolve to an
// installed Japanese font of the same kind. Without it, "ＭＳ Ｐゴシック"
// resolves to the default Latin font with a wide Japanese fallback, whose
// captions no longer fit their controls. Called before anything lays out
// text: a menu, a hint, a message box or a form's parts. The first call asks
// fontconfig, which a strip that shows only pictures never needs to load;
// later calls do nothing.
void EnsureFontSubstitutes();
