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

// The pixel as the surface stores it: the colour with an opaque alpha byte.
constexpr std::uint32_t Opaque(Colour rgb) { return 0xff000000u | rgb; }

// Colours that drawing and the hit tests share; compared exactly.
constexpr Colour kSkyCyan = RGB(0, 255, 255);
constexpr Colour kGroundGreen = RGB(0, 128, 0);
constexpr Colour kPureRed = RGB(255, 0, 0);
constexpr Colour kPureBlue = RGB(0, 0, 255);
constexpr Colour kShellRed = RGB(192, 0, 0);
constexpr Colour kNearCyan = RGB(0, 252, 255);
constexpr Colour kBlack = RGB(0, 0, 0);

}  // namespace dunivo
