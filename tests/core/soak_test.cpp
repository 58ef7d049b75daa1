// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "soak.h"

namespace dunivo::test {
namespace {

// Few seeds and long runs: a long run reaches the states that only many games in a row
// build up (dug-out ground, wrecks, scores, settings changed mid-flight).
// DUNIVO_SOAK_SEEDS=n soaks longer, with seeds 1..n.
constexpr std::uint32_t kSeeds = 16;
constexpr long kInputsPerSeed = 1L << 16;

long EnvNumber(const char* name, long fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::strtol(text, nullptr, 10) : fallback;
}

// DUNIVO_SOAK_SUMMARY=1 prints what each seed went through.
TEST(Soak, AnyInputAtAnyMomentKeepsTheGameWhole) {
    const auto start = std::chrono::steady_clock::now();
    long events = 0;
    int longestFlight = 0;
    const auto seeds = static_cast<std::uint32_t>(EnvNumber("DUNIVO_SOAK_SEEDS", kSeeds));
    for (std::uint32_t seed = 1; seed <= seeds; ++seed) {
        Soak soak(seed);
        try {
            soak.Run(kInputsPerSeed);
        } catch (const SoakFailure& failure) {
            ADD_FAILURE() << failure.what;
        }
        if (std::getenv("DUNIVO_SOAK_SUMMARY") != nullptr) std::printf("seed %u: %s\n", seed, soak.Summary().c_str());
        events += soak.events();
        longestFlight = std::max(longestFlight, soak.longestFlightSeen());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("soaked %ld inputs over %u seeds in %.2f s; longest flight %d ticks (bound %d)\n", events, seeds,
                seconds, longestFlight, LongestFlight());
    EXPECT_GE(events, seeds * kInputsPerSeed);
}

// Replays the seed that DUNIVO_SOAK_SEED names (a failure above prints it), or one more
// seed of its own; DUNIVO_SOAK_TRACE=1 prints every input.
TEST(Soak, ReplaysOneSeed) {
    const auto seed = static_cast<std::uint32_t>(EnvNumber("DUNIVO_SOAK_SEED", 20240));
    Soak soak(seed, EnvNumber("DUNIVO_SOAK_TRACE", 0) != 0);
    try {
        soak.Run(kInputsPerSeed);
    } catch (const SoakFailure& failure) {
        ADD_FAILURE() << failure.what;
    }
}

}  // namespace
}  // namespace dunivo::test
