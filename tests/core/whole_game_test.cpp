// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "destruction_pictures.h"
#include "first_shot.h"
#include "game.h"
#include "harness.h"

namespace dunivo::test {
namespace {

// Bounds that no sound game comes near; a game that hangs fails instead.
constexpr int kMaxShotsPerGame = 400;
constexpr int kMaxTicksPerRound = 5000;

int Score(const Label& label) { return std::stoi(label.Caption); }

bool ShowsWreck(const Game& game, const SpritePicture& tank, const HandDrawn& wreck) {
    const int left = CInt(tank.Left());
    const int top = CInt(tank.Top());
    for (int y = 0; y < wreck.height(); ++y)
        for (int x = 0; x < wreck.width(); ++x)
            if (game.pctField.PixelAt(left + x, top + y) != wreck.at(x, y)) return false;
    return true;
}

// Red is a player who sets the bars at random and presses Space; the computer plays blue
// by itself inside the flight ticks. Several games run in a row in one window.
TEST(WholeGames, SeededSinglePlayerGamesEachEndWithOneDestroyedTank) {
    constexpr int kSeeds = 25;
    constexpr int kGamesPerSeed = 4;
    int redWins = 0;
    int blueWins = 0;
    int blueFirst = 0;
    for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
        Harness h(seed);
        Game& game = h.game;
        game.Form_Load();
        std::mt19937 player(seed);
        std::uniform_int_distribution<int> angleOf(-90, 90);
        std::uniform_int_distribution<int> powerOf(40, 1000);

        for (int round = 0; round < kGamesPerSeed; ++round) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", game " << round + 1);
            const int redBefore = Score(game.lblRedScore);
            const int blueBefore = Score(game.lblBlueScore);
            const AimData firstShot = FirstShotFor(game.TankBlue.Left() - game.TankRed.Left());
            // Blue opens the game after losing the last one: Space has already let the
            // computer fire its first shot.
            const bool blueOpened = round > 0 && game.LastLoser == kFalse;
            const int blueShotsBefore = h.sound.count("FireB") - (blueOpened ? 1 : 0);
            bool firstShotSeen = false;
            auto checkFirstShot = [&] {
                if (firstShotSeen || h.sound.count("FireB") == blueShotsBefore) return;
                firstShotSeen = true;
                EXPECT_EQ(game.BlueAim, firstShot);
            };
            if (blueOpened) {
                ++blueFirst;
                EXPECT_TRUE(game.StatusIs(phase::kFired));
                EXPECT_EQ(game.IsRedTurn, kFalse);
                checkFirstShot();
            } else {
                EXPECT_TRUE(game.StatusIs(phase::kRedPlays));
                EXPECT_EQ(game.FirstAim, kTrue);
            }

            int shots = 0;
            while (!game.StatusIs(phase::kPressSpace)) {
                ASSERT_LT(shots++, kMaxShotsPerGame) << "the game does not end";
                if (game.StatusIs(phase::kRedPlays)) {
                    game.scrAngle.Set(angleOf(player));
                    game.scrPower.Set(powerOf(player));
                    game.Enter([&] { game.Form_KeyDown(vk::Space, 0); });
                    game.Enter([&] { game.Form_KeyUp(vk::Space, 0); });
                }
                ASSERT_TRUE(game.tmTimer.Enabled) << "no shell flies in phase " << game.lblStat.Caption;
                h.runTimer(kMaxTicksPerRound);
                ASSERT_FALSE(game.tmTimer.Enabled) << "a flight does not end";
                checkFirstShot();
            }

            const int redWon = Score(game.lblRedScore) - redBefore;
            const int blueWon = Score(game.lblBlueScore) - blueBefore;
            ASSERT_TRUE((redWon == 1 && blueWon == 0) || (redWon == 0 && blueWon == 1)) << redWon << ":" << blueWon;
            EXPECT_EQ(game.LastLoser, blueWon ? kTrue : kFalse);
            EXPECT_TRUE(blueWon ? ShowsWreck(game, game.TankRed, RedWreck())
                                : ShowsWreck(game, game.TankBlue, BlueWreck()));
            EXPECT_EQ(game.Flying, kFalse);
            EXPECT_EQ(game.lblStat.ForeColor, RGB(0, 0, 0));
            redWins += redWon;
            blueWins += blueWon;
            // The scores add up over the games of one window.
            EXPECT_EQ(Score(game.lblRedScore) + Score(game.lblBlueScore), round + 1);

            game.Enter([&] { game.Form_KeyDown(vk::Space, 0); });
            game.Enter([&] { game.Form_KeyUp(vk::Space, 0); });
            EXPECT_EQ(game.IsRedTurn, game.LastLoser);
        }
    }
    // These seeds let red win now and then (the computer wins most games), so both
    // outcomes and both openings are played through.
    EXPECT_GT(redWins, 0);
    EXPECT_GT(blueWins, 0);
    EXPECT_GT(blueFirst, 0);
}

// The field and its colours as the player sees them, given as values: the drawing and the
// hit tests share the named size and colours, so a pixel or a shade off shows nowhere else.
TEST(WholeGames, ShowTheFieldAtItsSizeAndTheSkyGroundSidesAndShellInTheirColours) {
    Harness h;
    Game& game = h.game;
    game.Form_Load();
    const Surface& field = game.pctField;
    ASSERT_EQ(field.Width(), 634);
    ASSERT_EQ(field.Height(), 389);
    EXPECT_EQ(field.PixelAt(0, 0), RGB(0, 255, 255));
    EXPECT_EQ(field.PixelAt(633, 388), RGB(0, 128, 0));
    EXPECT_EQ(game.lblRedScore.ForeColor, RGB(255, 0, 0));
    EXPECT_EQ(game.lblBlueScore.ForeColor, RGB(0, 0, 255));

    game.Enter([&] { game.Fire(); });
    ASSERT_EQ(h.runTimer(10), 10) << "clear of the barrel, still in the air";
    EXPECT_EQ(field.PixelAt(CInt(game.ShotX / 15), CInt(game.ShotY / 15)), RGB(192, 0, 0));
}

}  // namespace
}  // namespace dunivo::test
