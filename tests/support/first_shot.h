// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>
#include <cstdint>

#include "types/records.h"

namespace dunivo::test {

// What the computer's first shot of a game comes to for the distance between the tanks,
// worked out on its own so that the game's rule can be checked against it.
inline AimData FirstShotFor(double distance) {
    int angle = -static_cast<int>(std::nearbyint(distance)) / 7;
    if (angle < -44) angle /= 2;
    int power = static_cast<int>(std::nearbyint(distance + 200));
    if (power > 700)
        power -= 90;
    else if (power > 600)
        power -= 70;
    if (angle > -5) power = 500;
    return {static_cast<std::int16_t>(angle), static_cast<std::int16_t>(power)};
}

}  // namespace dunivo::test
