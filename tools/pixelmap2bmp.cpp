// SPDX-License-Identifier: MIT
// Build tool: turns a text pixel map (see PixelMap.h) into a 16-colour Windows
// BMP file, the form in which the program and its skins read pictures.
//
//   pixelmap2bmp <map.txt> <picture.bmp>

#include "PixelMap.h"

#include <fstream>
#include <iostream>

namespace {

void Put16(std::string& out, std::uint16_t value) {
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>(value >> 8);
}

void Put32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out += static_cast<char>((value >> shift) & 0xff);
    }
}

// A BMP file with the 40-byte information header, 4 bits a pixel, the whole
// palette, and the rows bottom-up, each padded to a multiple of 4 bytes.
std::string Bmp4(const PixelMap& map) {
    const auto height = static_cast<std::uint32_t>(map.Height());
    const auto width = static_cast<std::uint32_t>(map.Width());
    const std::uint32_t rowBytes = (width * 4 + 31) / 32 * 4;
    const std::uint32_t dataOffset = 14 + 40 + 16 * 4;
    const std::uint32_t dataSize = rowBytes * height;

    std::string out;
    out += "BM";
    Put32(out, dataOffset + dataSize);
    Put32(out, 0);
    Put32(out, dataOffset);
    Put32(out, 40);
    Put32(out, width);
    Put32(out, height);
    Put16(out, 1);
    Put16(out, 4);
    Put32(out, 0); // no compression
    Put32(out, dataSize);
    Put32(out, 3780); // 96 pixels an inch, in pixels a metre
    Put32(out, 3780);
    Put32(out, 16);
    Put32(out, 0);
    for (const PaletteEntry& entry : Palette) {
        out += static_cast<char>(entry.blue);
        out += static_cast<char>(entry.green);
        out += static_cast<char>(entry.red);
        out += '\0';
    }
    for (auto row = map.rows.rbegin(); row != map.rows.rend(); ++row) {
        std::string packed(rowBytes, '\0');
        for (std::uint32_t x = 0; x < width; ++x) {
            const int shift = x % 2 == 0 ? 4 : 0;
            packed[x / 2] = static_cast<char>(packed[x / 2] | (*row)[x] << shift);
        }
        out += packed;
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: pixelmap2bmp <map.txt> <picture.bmp>\n";
        return 2;
    }
    try {
        const std::string picture = Bmp4(ReadPixelMap(argv[1]));
        std::ofstream out(argv[2], std::ios::binary);
        out.write(picture.data(), static_cast<std::streamsize>(picture.size()));
        if (!out.flush()) {
            std::cerr << argv[2] << ": cannot be written\n";
            return 1;
        }
    } catch (const PixelMapError& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
    return 0;
}
