// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "state/shot_result.h"
#include "types/records.h"

namespace dunivo {

class Game;

// What a player who hears the game is told, in the game's own words. A screen reader
// speaks these; a player's habits (and scripts) rely on them word for word.

// "1 bod", "3 body", "12 bodů".
std::string Points(long long n);

// Where the last shell fell, against the tank it was fired at; empty before any shot.
std::string ShotPhrase(const ShotResult& shot);

// Where the other tank stands, seen from the side to play: "Modrý tank je 412 bodů vpravo
// a 35 bodů níž". The positions are the tanks' top-left corners, in pixels.
std::string SituationPhrase(bool redToPlay, double redLeft, double redTop, double blueLeft, double blueTop);

// The situation while a player at the keyboard is to play; empty otherwise (a shell in the
// air, the computer's turn, a destroyed tank).
std::string SituationOf(const Game& game);

// Which way the barrel leans, for the angle bar's value; empty when it points straight up.
std::string LeanPhrase(int barAngle);

std::string NewGamePhrase(Flag twoPlayers);

// Said when the pause command stops or restarts a shell in flight.
std::string PausePhrase(bool flightGoesOn);

}  // namespace dunivo
