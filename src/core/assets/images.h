// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "surface/pixel_map.h"

namespace dunivo {

// The window icon: a white skull with a black eye patch over crossed bones, 32 x 32,
// in black, grey, silver and white, the rest transparent.
const PixelMap& WindowIcon();

// The settings dialog's preview shell: 32 x 32, transparent but for a 6 x 6 grey ball
// in its middle (silver, a white highlight at the top left, a grey shade at the bottom right).
const PixelMap& BallImage();

// The playfield's cursor while a shell flies: 32 x 32, every pixel transparent, hot spot (0, 0).
const PixelMap& FieldCursor();

}  // namespace dunivo
