// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace dunivo {

// Flags are 16-bit words: true is -1 and negation is the bitwise complement.
using Flag = std::int16_t;
constexpr Flag kTrue = -1;
constexpr Flag kFalse = 0;
constexpr Flag Not(Flag f) { return static_cast<Flag>(~f); }

struct AimData {
    std::int16_t Angle = 0;  // degrees from straight up, -90 (left) .. 90 (right)
    std::int16_t Power = 0;  // 40 .. 1000

    friend bool operator==(const AimData&, const AimData&) = default;
};

struct Vector {
    double X = 0.0;
    double Y = 0.0;  // positive upward
};

}  // namespace dunivo
