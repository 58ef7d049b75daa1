// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared_random.h"

namespace dunivo::net {

void SharedRandom::Share(std::uint64_t seed, std::function<unsigned()> game) {
    // No draw comes before the re-seed that starts each game.
    shared_ = Shared{seed, std::move(game)};
}

std::uint64_t SharedRandom::GameSeed(std::uint64_t seed, unsigned game) {
    // SplitMix64's finaliser: neighbouring games get unrelated seeds.
    std::uint64_t z = seed + 0x9e3779b97f4a7c15ull * (static_cast<std::uint64_t>(game) + 1);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

float SharedRandom::Rnd() {
    if (!shared_) return own_.Rnd();
    // 24 random bits fill a float's mantissa exactly, so 1.0 can never come out.
    constexpr float kSteps = 1u << 24;
    return static_cast<float>(engine_() >> 40) / kSteps;
}

void SharedRandom::Randomize() {
    if (!shared_) {
        own_.Randomize();
        return;
    }
    engine_.seed(GameSeed(shared_->seed, shared_->game()));
}

}  // namespace dunivo::net
