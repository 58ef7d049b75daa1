// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace dunivo {

// A colour as 0x00RRGGBB. The surface stores it with an opaque alpha byte so that a
// QImage in Format_RGB32 can wrap the pixels without a copy.
using Colour = std::uint32_t;

constexpr Colour RGB(int r, int g, int b) {
    return (static_cast<Colour>(r & 0xff) << 16) | (static_cast<Colour>(g & 0xff) << 8) | static_cast<Colour>(b & 0xff);
}

constexpr int RedOf(Colour c) { return static_cast<int>((c >> 16) & 0xff); }
constexpr int GreenOf(Colour c) { return static_cast<int>((c >> 8) & 0xff); }
constexpr int BlueOf(Colour c) { return static_cast<int>(c & 0xff); }

}  // namespace dunivo
