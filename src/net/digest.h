// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "game.h"

namespace dunivo::net {

// What both machines of a network duel compare after every flight: a hash of the field's
// pixels, the two scores, both sides' aims and whose turn it is. The same on every machine
// and compiler (FNV-1a, 64 bits, over the little-endian bytes of each value).
std::uint64_t FieldDigest(const Game& game);

}  // namespace dunivo::net
