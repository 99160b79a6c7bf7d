// SPDX-License-Identifier: MIT
#pragma once

#include <array>

// Where the strip's figure labels start, in the strip's pixels, in the order
// of its figures: the processor usage and the free memory. A test that looks
// at the whole strip tells the figures from the background by these places;
// a new figure adds its own.
inline constexpr std::array FigureLefts = {30, 104};
