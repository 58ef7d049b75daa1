// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string_view>

#include "types/records.h"

namespace dunivo {

// The flight speed's range, in ms a tick: what the settings dialog's bar offers, and so
// what a stored setting may hold.
inline constexpr std::uint8_t kFastestSpeed = 1;
inline constexpr std::uint8_t kSlowestSpeed = 150;

// The variables the whole game shares.
struct GameStuff {
    AimData RedAim;
    AimData BlueAim;
    Flag IsRedTurn = kFalse;
    Flag Flying = kFalse;
    Vector ShotSpeed;    // twips; a tick moves the shell by a fifth of it
    double SpotX = 0.0;  // centre of the tank being drawn, or top-left of the one destroyed
    double SpotY = 0.0;
    std::int16_t LastShotX = 0;  // pixel position of blue's shell at its last tick
    std::int16_t LastShotY = 0;
    std::uint8_t Speed = 0;     // flight timer interval, ms
    std::uint8_t Pong = 0;      // shells wrap at the side edges
    std::uint8_t AutoNext = 0;  // the next game starts by itself
};

// The main window's own variables and the statics of its handlers.
struct WindowVariables {
    double ShotX = 0.0;  // twips, relative to the playfield
    double ShotY = 0.0;  // twips, downward
    Flag TwoPlayers = kFalse;
    Flag LastLoser = kFalse;
    Flag JustFired = kFalse;
    Flag FirstAim = kFalse;
    Flag KeyHeld = kFalse;
    Flag NoFill = kFalse;
    std::int16_t RepeatCount = 0;  // of Form_KeyDown
    Flag StopFlight = kFalse;      // of tmTimer_Timer
    std::int16_t TickCount = 0;    // of tmTimer_Timer
};

// The status label's texts; the text is the game's phase.
namespace phase {
constexpr std::string_view kInformation = "Informace";
constexpr std::string_view kRedPlays = "Hraje červený tank";
constexpr std::string_view kBluePlays = "Hraje modrý tank";
constexpr std::string_view kFired = "Vystřeleno";
constexpr std::string_view kPressSpace = "Stiskněte mezerník";
constexpr std::string_view kPatience = "Strpení...";
}  // namespace phase

}  // namespace dunivo
