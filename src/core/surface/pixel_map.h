// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "types/colour.h"

namespace dunivo {

// One character of a pixel map and the pixel it stands for, as 0xAARRGGBB:
// an alpha of 0 marks a transparent pixel (icons and cursors only).
struct PaletteEntry {
    char key;
    std::uint32_t argb;
};

struct PixelMap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;  // row by row from the top, 0xAARRGGBB

    std::uint32_t at(int x, int y) const { return argb[static_cast<std::size_t>(y * width + x)]; }
};

constexpr std::uint32_t kTransparent = 0x00000000u;

// Builds a pixel map from rows of equal length, one character per pixel. A character
// missing from the palette is a programming error and aborts.
PixelMap DecodePixelMap(std::initializer_list<std::string_view> rows, std::initializer_list<PaletteEntry> palette);

}  // namespace dunivo
