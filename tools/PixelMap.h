// SPDX-License-Identifier: MIT
#pragma once

// The text pixel maps that the shipped artwork is kept in, so that a person
// can read and change it in any editor. A map has one line a pixel row, top
// row first, and one character a pixel, each naming an entry of the standard
// 16-colour palette (see Palette). Lines that start with '!' are comments;
// every other line must be as long as the first.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

struct PaletteEntry {
    char symbol;
    std::uint8_t red, green, blue;
};

// The standard 16-colour palette, in its usual order; entry 9 is pure red,
// 12 pure blue and 15 white.
inline constexpr std::array<PaletteEntry, 16> Palette = {{
    {'k', 0, 0, 0},
    {'m', 128, 0, 0},
    {'G', 0, 128, 0},
    {'o', 128, 128, 0},
    {'n', 0, 0, 128},
    {'p', 128, 0, 128},
    {'t', 0, 128, 128},
    {'s', 192, 192, 192},
    {'a', 128, 128, 128},
    {'r', 255, 0, 0},
    {'g', 0, 255, 0},
    {'y', 255, 255, 0},
    {'.', 0, 0, 255},
    {'f', 255, 0, 255},
    {'c', 0, 255, 255},
    {'#', 255, 255, 255},
}};

// A map that cannot be read; the message names the file, and the line where
// there is one.
class PixelMapError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct PixelMap {
    // Palette indices, top row first; every row has the same length.
    std::vector<std::vector<std::uint8_t>> rows;

    int Width() const { return static_cast<int>(rows.front().size()); }
    int Height() const { return static_cast<int>(rows.size()); }
};

// Reads a map; a map without pixels is an error too.
PixelMap ReadPixelMap(const std::string& fileName);
