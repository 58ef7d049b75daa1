// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "surface/pixel_map.h"

namespace dunivo {

// The six pictures of the tanks: intact (16 x 6), exploding (16 x 12) and wrecked (16 x 6).
// Their pure red and pure blue are what the shell's probes recognise as a tank.
const PixelMap& TankRedSprite();
const PixelMap& TankBlueSprite();
const PixelMap& RDieSprite();
const PixelMap& BDieSprite();
const PixelMap& RDeadSprite();
const PixelMap& BDeadSprite();

}  // namespace dunivo
