// SPDX-License-Identifier: MIT
#include "PixelMap.h"

#include <fstream>
#include <optional>

namespace {
// The place in Palette is the value a map keeps for a pixel. Upper and lower case are different
// symbols, as with G and g.
std::optional<std::uint8_t> PaletteIndex(char symbol) {
    for (std::size_t i = 0; i < Palette.size(); ++i) {
        if (Palette[i].symbol == symbol) {
            return static_cast<std::uint8_t>(i);
        }
    }
    return std::nullopt;
}
} // namespace

PixelMap ReadPixelMap(const std::string& fileName) {
    std::ifstream file(fileName);
    if (!file) {
        throw PixelMapError(fileName + ": cannot be read");
    }
    PixelMap map;
    std::string line;
    int lineNumber = 0;
    while (std::getline(file, line)) {
        // Comment lines count too, so that the number in a message is the one an editor shows.
        ++lineNumber;
        if (line.starts_with('!')) {
            continue;
        }
        const std::string where = fileName + ":" + std::to_string(lineNumber) + ": ";
        if (!map.rows.empty() && line.size() != map.rows.front().size()) {
            throw PixelMapError(where + std::to_string(line.size()) +
                                " pixels, the first row has " +
                                std::to_string(map.rows.front().size()));
        }
        std::vector<std::uint8_t> row;
        for (char symbol : line) {
            const auto index = PaletteIndex(symbol);
            if (!index) {
                throw PixelMapError(where + "'" + symbol + "' is not a colour of the legend");
            }
            row.push_back(*index);
        }
        map.rows.push_back(std::move(row));
    }
    // Blank lines alone make rows of length 0, so the first row is checked as well. Width() reads
    // that row and pixelmap2png divides by the longer side, so a returned map needs at least one
    // pixel.
    if (map.rows.empty() || map.rows.front().empty()) {
        throw PixelMapError(fileName + ": no pixels");
    }
    return map;
}
