// Build tool: turns a text pixel map of the shipped artwork into a 16-colour
// Windows BMP file. The artwork is kept as text so that a person can read and
// change it in any editor; the program and its skins read BMP.
//
//   pixelmap2bmp <map.txt> <picture.bmp>
//
// A map has one line a pixel row, top row first, and one character a pixel,
// each naming an entry of the standard 16-colour palette (see kLegend). Lines
// that start with '!' are comments; every other line must be as long as the
// first.

#include <array>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Entry {
    char symbol;
    std::uint8_t red, green, blue;
};

// The standard 16-colour palette, in its usual order; entry 9 is pure red,
// 12 pure blue and 15 white.
constexpr std::array<Entry, 16> kLegend = {{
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

std::optional<std::uint8_t> PaletteIndex(char symbol) {
    for (std::size_t i = 0; i < kLegend.size(); ++i) {
        if (kLegend[i].symbol == symbol) {
            return static_cast<std::uint8_t>(i);
        }
    }
    return std::nullopt;
}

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
std::string Bmp4(const std::vector<std::vector<std::uint8_t>>& rows) {
    const auto height = static_cast<std::uint32_t>(rows.size());
    const auto width = static_cast<std::uint32_t>(rows.front().size());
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
    for (const Entry& entry : kLegend) {
        out += static_cast<char>(entry.blue);
        out += static_cast<char>(entry.green);
        out += static_cast<char>(entry.red);
        out += '\0';
    }
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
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
    const std::string mapName = argv[1];
    std::ifstream map(mapName);
    if (!map) {
        std::cerr << mapName << ": cannot be read\n";
        return 1;
    }

    std::vector<std::vector<std::uint8_t>> rows;
    std::string line;
    int lineNumber = 0;
    while (std::getline(map, line)) {
        ++lineNumber;
        if (line.starts_with('!')) {
            continue;
        }
        if (!rows.empty() && line.size() != rows.front().size()) {
            std::cerr << mapName << ":" << lineNumber << ": " << line.size()
                      << " pixels, the first row has " << rows.front().size() << "\n";
            return 1;
        }
        std::vector<std::uint8_t> row;
        for (char symbol : line) {
            const auto index = PaletteIndex(symbol);
            if (!index) {
                std::cerr << mapName << ":" << lineNumber << ": '" << symbol
                          << "' is not a colour of the legend\n";
                return 1;
            }
            row.push_back(*index);
        }
        rows.push_back(std::move(row));
    }
    if (rows.empty() || rows.front().empty()) {
        std::cerr << mapName << ": no pixels\n";
        return 1;
    }

    const std::string picture = Bmp4(rows);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(picture.data(), static_cast<std::streamsize>(picture.size()));
    if (!out.flush()) {
        std::cerr << argv[2] << ": cannot be written\n";
        return 1;
    }
    return 0;
}
