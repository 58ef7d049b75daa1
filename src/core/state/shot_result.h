// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace dunivo {

// How the last flight ended, kept for a player who hears the game rather than sees it.
struct ShotResult {
    enum class End { None, Landed, LeftAtLeft, LeftAtRight, DestroyedRed, DestroyedBlue };
    End end = End::None;
    bool atRed = false;    // fired at the red tank, that is by blue
    bool wrapped = false;  // crossed a side edge and came back in at the other
    double offset = 0.0;   // landing point's x less the centre of the tank fired at, pixels
    // Flights ended so far: the next shot's result is news even in the same words.
    unsigned count = 0;
};

}  // namespace dunivo
