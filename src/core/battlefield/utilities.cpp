// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <cstdlib>

#include "game.h"

namespace dunivo {

namespace {
// Gathers helpers used across the game: trigonometry in degrees, the launch velocity, waiting,
// sounds and reseeding.
constexpr double kPi = 3.14159265358979;
}

double Game::SinDeg(double angle) { return std::sin(angle * (kPi / 180)); }

double Game::CosDeg(double angle) { return std::cos(angle * (kPi / 180)); }

Vector Game::ShotVelocity() const {
    const AimData aim = IsRedTurn == kTrue ? RedAim : BlueAim;
    // Angles count from straight up: 0 gives all the power to Y, 90 gives it all to X.
    return {SinDeg(aim.Angle) * aim.Power, CosDeg(aim.Angle) * aim.Power};
}

void Game::Wait(std::int16_t seconds) {
    const double deadline = svc_.clock.Monotonic() + seconds;
    while (!ended_ && svc_.clock.Monotonic() < deadline) svc_.pump.PumpUntil(deadline);
    // The loop also stops early when the program ends, and this keeps the caller from carrying on.
    ThrowIfEnded();
}

void Game::PlaySound(std::string_view name) {
    svc_.sound.Play(svc_.program.Folder() + "/" + std::string(name) + ".WAV");
}

void Game::ReseedRandom() {
    const TimeOfDay now = svc_.clock.Now();
    const int times = std::abs(now.second - now.minute);
    for (int i = 0; i < times; ++i) svc_.random.Randomize();
}

}  // namespace dunivo
