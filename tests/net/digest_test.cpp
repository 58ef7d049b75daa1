// SPDX-License-Identifier: GPL-3.0-or-later
#include "digest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "case_name.h"
#include "harness.h"

namespace dunivo::net {
namespace {

// A game after its first setup, on a seeded random source: the same seed, the same field.
struct Loaded : test::Harness {
    explicit Loaded(std::uint32_t seed = 1) : Harness(seed) { game.Form_Load(); }
};

void Repaint(Game& game, int x, int y) {
    game.pctField.ScaleMode = ScaleMode::Pixels;
    game.pctField.Box(x, y, x, y, game.pctField.PixelAt(x, y) ^ 1);
}

TEST(FieldDigest, OfEqualGamesIsEqual) {
    Loaded one;
    Loaded other;
    EXPECT_EQ(FieldDigest(one.game), FieldDigest(other.game));
}

// The digest of the first field that seed 1 gives. It changes when the formula does, or
// when the core draws the field otherwise: either way the two machines of a duel must
// agree on the new one, so a change here is never made to pass in passing.
TEST(FieldDigest, OfAFixedGameIsPinned) {
    Loaded loaded;
    EXPECT_EQ(FieldDigest(loaded.game), 0xa1f583b10f721648u);
}

TEST(FieldDigest, FollowsTheGameAsItGoesOn) {
    Loaded loaded;
    const std::uint64_t before = FieldDigest(loaded.game);
    loaded.game.Enter([&] { loaded.game.Fire(); });
    loaded.runTimer();
    EXPECT_NE(FieldDigest(loaded.game), before);
}

struct ChangeCase {
    const char* name;
    std::function<void(Game&)> change;
};

class Change : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(Change, ChangesTheDigest) {
    Loaded one;
    Loaded other;
    GetParam().change(other.game);
    EXPECT_NE(FieldDigest(one.game), FieldDigest(other.game));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(, Change, ::testing::Values(
    ChangeCase{.name = "TheFirstPixel",        .change = [](Game& g) { Repaint(g, 0, 0); }},
    ChangeCase{.name = "TheLastPixel",         .change = [](Game& g) { Repaint(g, Game::kFieldWidth - 1, Game::kFieldHeight - 1); }},
    ChangeCase{.name = "APixelInTheMiddle",    .change = [](Game& g) { Repaint(g, 300, 200); }},
    ChangeCase{.name = "RedScore",             .change = [](Game& g) { g.lblRedScore.Caption = "1"; }},
    ChangeCase{.name = "BlueScore",            .change = [](Game& g) { g.lblBlueScore.Caption = "1"; }},
    // Each score is hashed on its own, so no digit can move from one to the other.
    ChangeCase{.name = "ADigitMovedToBlue",    .change = [](Game& g) { g.lblRedScore.Caption = ""; g.lblBlueScore.Caption = "00"; }},
    ChangeCase{.name = "ADigitMovedToRed",     .change = [](Game& g) { g.lblRedScore.Caption = "00"; g.lblBlueScore.Caption = ""; }},
    ChangeCase{.name = "RedAngle",             .change = [](Game& g) { ++g.RedAim.Angle; }},
    ChangeCase{.name = "RedPower",             .change = [](Game& g) { ++g.RedAim.Power; }},
    ChangeCase{.name = "BlueAngle",            .change = [](Game& g) { ++g.BlueAim.Angle; }},
    ChangeCase{.name = "BluePower",            .change = [](Game& g) { ++g.BlueAim.Power; }},
    // A high byte of each value counts too, not just its low one.
    ChangeCase{.name = "RedPowerHighByte",     .change = [](Game& g) { g.RedAim.Power += 256; }},
    ChangeCase{.name = "BlueAngleSign",        .change = [](Game& g) { g.BlueAim.Angle = static_cast<std::int16_t>(-g.BlueAim.Angle - 1); }},
    ChangeCase{.name = "TheTurn",              .change = [](Game& g) { g.IsRedTurn = Not(g.IsRedTurn); }}),
    test::CaseName());
// clang-format on

}  // namespace
}  // namespace dunivo::net
