// SPDX-License-Identifier: MIT
// Build tool: draws the program's icon at one size of the desktop's icon
// theme, as a PNG with a transparent margin, from text pixel maps (see
// PixelMap.h) of the icon drawn at a few sizes by hand.
//
//   pixelmap2png <size> <icon.png> <map.txt>...
//
// Each pixel of a map becomes a square of whole pixels, never blended, so the
// icon stays as crisp as its map at every size. Of the maps, the one whose
// whole multiple covers most of the square is used, the larger map when two
// cover the same; it is centred in the square.

#include "PixelMap.h"

#include <QImage>
#include <charconv>
#include <iostream>
#include <optional>
#include <string_view>

namespace {

struct Placement {
    const PixelMap* map = nullptr;
    int scale = 0;
};

std::optional<Placement> Place(const std::vector<PixelMap>& maps, int size) {
    std::optional<Placement> best;
    int bestExtent = 0;
    int bestSide = 0;
    for (const PixelMap& map : maps) {
        const int side = std::max(map.Width(), map.Height());
        const int scale = size / side;
        const int extent = scale * side;
        if (scale >= 1 && (extent > bestExtent || (extent == bestExtent && side > bestSide))) {
            best = Placement{&map, scale};
            bestExtent = extent;
            bestSide = side;
        }
    }
    return best;
}

QImage Draw(const Placement& placement, int size) {
    const PixelMap& map = *placement.map;
    const int scale = placement.scale;
    const int left = (size - map.Width() * scale) / 2;
    const int top = (size - map.Height() * scale) / 2;
    QImage icon(size, size, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int mapX = (x - left) / scale;
            const int mapY = (y - top) / scale;
            if (x < left || y < top || mapX >= map.Width() || mapY >= map.Height()) {
                continue;
            }
            const PaletteEntry& colour = Palette[map.rows[mapY][mapX]];
            icon.setPixel(x, y, qRgb(colour.red, colour.green, colour.blue));
        }
    }
    return icon;
}

std::optional<int> ParseSize(std::string_view text) {
    int size = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
    if (error != std::errc() || end != text.data() + text.size() || size < 1 || size > 4096) {
        return std::nullopt;
    }
    return size;
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<int> size = argc >= 4 ? ParseSize(argv[1]) : std::nullopt;
    if (!size) {
        std::cerr << "usage: pixelmap2png <size 1-4096> <icon.png> <map.txt>...\n";
        return 2;
    }
    std::vector<PixelMap> maps;
    try {
        for (int i = 3; i < argc; ++i) {
            maps.push_back(ReadPixelMap(argv[i]));
        }
    } catch (const PixelMapError& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
    const std::optional<Placement> placement = Place(maps, *size);
    if (!placement) {
        std::cerr << "no map fits in " << *size << " by " << *size << " pixels\n";
        return 1;
    }
    if (!Draw(*placement, *size).save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::cerr << argv[2] << ": cannot be written\n";
        return 1;
    }
    return 0;
}
