// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace dunivo {

// Round half to even, as the game's conversions of real numbers to integers do.
std::int32_t CInt(double value);

}  // namespace dunivo
