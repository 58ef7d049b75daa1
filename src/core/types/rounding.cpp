// SPDX-License-Identifier: GPL-3.0-or-later
#include "types/rounding.h"

#include <cmath>
#include <limits>

namespace dunivo {

// Rounds in the current floating-point mode, by default half to even (2.5 gives 2, 3.5 gives 4),
// and clamps to the int32 limits before the cast.
std::int32_t CInt(double value) {
    const double rounded = std::nearbyint(value);
    if (rounded >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (rounded <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(rounded);
}

}  // namespace dunivo
