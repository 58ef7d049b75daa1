// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace dunivo {

// The keys the game reads, as the Windows virtual-key codes that Form_KeyDown speaks, and
// its modifier mask. Any other key comes as None: it still counts as a key being held.
namespace vk {
constexpr std::int16_t None = 0, Space = 32, PageUp = 33, PageDown = 34, End = 35, Home = 36, Left = 37, Up = 38,
                       Right = 39, Down = 40, Insert = 45, Delete = 46, F4 = 115;
constexpr std::int16_t ShiftMask = 1, CtrlMask = 2, AltMask = 4;
}  // namespace vk

}  // namespace dunivo
