// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "harness.h"
#include "shared_random.h"

namespace dunivo::test {
namespace {

std::vector<float> Draws(Random& random, int count = 5) {
    std::vector<float> draws;
    for (int i = 0; i < count; ++i) draws.push_back(random.Rnd());
    return draws;
}

// Not sharing, the numbers and the re-seeds are the machine's own; sharing, each re-seed
// starts the game's own sequence, the same on every machine however often it re-seeds, and
// another game's is another.
TEST(SharedRandom, EachGameHasOneSequenceOnEveryMachine) {
    SeededRandom ownA(1);
    SeededRandom ownB(2);
    net::SharedRandom a(ownA);
    net::SharedRandom b(ownB);
    a.Randomize();
    Draws(a);
    EXPECT_EQ(ownA.reseeds, 1);
    EXPECT_EQ(ownA.draws, 5);

    unsigned game = 1;
    a.Share(0x5eed, [&game] { return game; });
    b.Share(0x5eed, [&game] { return game; });
    a.Randomize();
    for (int i = 0; i < 3; ++i) b.Randomize();
    const std::vector<float> first = Draws(a);
    EXPECT_EQ(first, Draws(b));
    EXPECT_EQ(ownA.draws, 5);
    a.Randomize();
    EXPECT_EQ(Draws(a), first);
    ++game;
    a.Randomize();
    EXPECT_NE(Draws(a), first);
    for (float draw : first) {
        EXPECT_GE(draw, 0.0f);
        EXPECT_LT(draw, 1.0f);
    }

    a.StopSharing();
    EXPECT_FALSE(a.Sharing());
    a.Randomize();
    Draws(a, 1);
    EXPECT_EQ(ownA.reseeds, 2);
    EXPECT_EQ(ownA.draws, 6);
}

}  // namespace
}  // namespace dunivo::test
