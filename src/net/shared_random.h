// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <random>

#include "services/services.h"

namespace dunivo::net {

// The game's random numbers: the machine's own, or, during a network game, a sequence both
// machines draw alike. Every re-seed then starts the generator at the seed of the game being
// played, so the landscapes agree however often each machine re-seeds (the start of a game
// re-seeds by the time of day, which the two clocks do not share).
class SharedRandom : public Random {
public:
    explicit SharedRandom(Random& own) : own_(own) {}

    // `game` counts the games of the network game; both machines count alike.
    void Share(std::uint64_t seed, std::function<unsigned()> game);
    void StopSharing() { shared_.reset(); }
    bool Sharing() const { return shared_.has_value(); }

    float Rnd() override;
    void Randomize() override;

    // The seed of the network game's `game`-th game.
    static std::uint64_t GameSeed(std::uint64_t seed, unsigned game);

private:
    struct Shared {
        std::uint64_t seed;
        std::function<unsigned()> game;
    };
    Random& own_;
    std::optional<Shared> shared_;
    // Fully specified by the standard, so both machines and both compilers draw alike.
    std::mt19937_64 engine_;
};

}  // namespace dunivo::net
