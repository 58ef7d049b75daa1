// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "destruction_pictures.h"
#include "game.h"
#include "harness.h"

namespace dunivo::test {
namespace {

// Fires the side's shell straight up: it falls back on its own barrel long after the
// first ten ticks and destroys the tank that fired it.
void FireStraightUp(Harness& h, Flag red) {
    // The turn is set up first because the hand-over writes the side's stored aim into both bars;
    // setting the bars before it would lose the values below.
    h.game.SetupTurn(red);
    // An angle of 0 has a sine of 0, so the shell gets no sideways speed and its whole power of
    // 400 goes upwards.
    h.game.scrAngle.Set(0);
    h.game.scrPower.Set(400);
    h.game.Fire();
    // ASSERT_EQ needs a function returning void, and a failure leaves this helper while the
    // calling test carries on.
    ASSERT_EQ(h.game.Flying, kTrue);
}

// Whether the field shows `picture` with its top-left pixel at (x, y).
testing::AssertionResult Shows(const Surface& field, int x, int y, const HandDrawn& picture) {
    // The whole rectangle is compared, background pixels included, so a picture drawn over
    // leftovers of an earlier one does not pass.
    for (int row = 0; row < picture.height(); ++row)
        for (int col = 0; col < picture.width(); ++col) {
            const Colour want = picture.at(col, row);
            const Colour got = field.PixelAt(x + col, y + row);
            // The first difference ends the comparison. The message gives the place within the
            // picture; add x and y to find it in the field.
            if (got != want)
                return testing::AssertionFailure()
                       << "pixel (" << col << "," << row << ") is " << std::hex << got << ", want " << want;
        }
    return testing::AssertionSuccess();
}

// Whether the tank's columns are plain sky from the field's top down to `bottom`.
testing::AssertionResult SkyAbove(const Surface& field, int left, int bottom) {
    // Row `bottom` is itself checked, over the 16 columns from left to left + 15. A negative
    // `bottom` reads no pixel and succeeds.
    for (int y = 0; y <= bottom; ++y)
        for (int x = left; x < left + 16; ++x)
            if (field.PixelAt(x, y) != kSkyCyan)
                return testing::AssertionFailure() << "(" << x << "," << y << ") is not sky";
    return testing::AssertionSuccess();
}

// What a test expects when one side's tank is destroyed. The pointers to members let one test body
// run for both sides, and copying a Side in the loops copies references to the pictures, not the
// pictures.
struct Side {
    const char* name;
    Flag red;
    const char* crash;
    SpritePicture Game::*tank;
    const HandDrawn& explosion;
    const HandDrawn& wreck;
    // The winner is the side opposite to `red`: when red's tank goes, blue's label counts up and
    // red's stays.
    Label Game::*winnerScore;
    Label Game::*loserScore;
};
const Side kRed{.name = "red",
                .red = kTrue,
                .crash = "CrashR",
                .tank = &Game::TankRed,
                .explosion = RedExplosion(),
                .wreck = RedWreck(),
                .winnerScore = &Game::lblBlueScore,
                .loserScore = &Game::lblRedScore};
const Side kBlue{.name = "blue",
                 .red = kFalse,
                 .crash = "CrashB",
                 .tank = &Game::TankBlue,
                 .explosion = BlueExplosion(),
                 .wreck = BlueWreck(),
                 .winnerScore = &Game::lblRedScore,
                 .loserScore = &Game::lblBlueScore};

TEST(Destruction, ExplodesForTwoSecondsOfPumpedTimeThenLeavesAWreck) {
    for (const Side& side : {kRed, kBlue}) {
        SCOPED_TRACE(side.name);
        Harness h;
        h.game.Form_Load();
        Game& game = h.game;
        const SpritePicture& tank = game.*side.tank;
        // The position is taken before the shot, as whole pixels, so that explosion and wreck are
        // both measured against where the tank stood when the game was loaded.
        const int left = CInt(tank.Left());
        const int top = CInt(tank.Top());
        // Whatever stands high above the tank, across its whole width, goes with it.
        game.pctField.Box(left, top - 150, left + 15, top - 150, kBlack);
        FireStraightUp(h, side.red);

        // The expectations in the callback run only if a wait takes place. This flag proves that
        // one did; otherwise they could be skipped unnoticed.
        bool exploding = false;
        double waitStart = 0;
        h.pump.duringNextWait([&] {
            exploding = true;
            waitStart = h.clock.now;
            // The explosion starts 6 rows above the tank's top, so for a top of 250 it begins at
            // row 244 and the sky must reach down to row 243. The wreck starts at the top itself,
            // which is why the later check goes down to top - 1.
            EXPECT_TRUE(Shows(game.pctField, left, top - 6, side.explosion));
            EXPECT_TRUE(SkyAbove(game.pctField, left, top - 7));
            // The score and the crash sound come before the wait, while the status still reads as
            // fired; the status changes once the two seconds are over.
            EXPECT_EQ((game.*side.winnerScore).Caption, "1");
            EXPECT_EQ(h.sound.count(side.crash), 1);
            // Fire refuses while the shell still counts as flying, so Space starts nothing.
            game.Form_KeyDown(vk::Space, 0);
            game.Form_KeyUp(vk::Space, 0);
            EXPECT_TRUE(game.StatusIs(phase::kFired));
            EXPECT_EQ(CInt(tank.Left()), left);
        });
        // The explosion's wait happens inside the tick that destroys the tank, so the callback
        // above has already run when this returns.
        h.runTimer(1000);

        ASSERT_TRUE(exploding);
        ASSERT_EQ(h.pump.deadlines.size(), 1u);
        EXPECT_DOUBLE_EQ(h.pump.deadlines[0], waitStart + 2);
        EXPECT_TRUE(Shows(game.pctField, left, top, side.wreck));
        EXPECT_TRUE(SkyAbove(game.pctField, left, top - 1));
        EXPECT_EQ((game.*side.winnerScore).Caption, "1");
        EXPECT_EQ((game.*side.loserScore).Caption, "0");
        EXPECT_EQ(game.LastLoser, side.red);
        EXPECT_TRUE(game.StatusIs(phase::kPressSpace));
        EXPECT_EQ(game.lblStat.ForeColor, kBlack);
        EXPECT_EQ(game.Flying, kFalse);
        EXPECT_FALSE(game.tmTimer.Enabled);
        // Both sides' sounds are added up: the one shot is the helper's, so Space during the
        // explosion fired for neither side.
        EXPECT_EQ(h.sound.count("FireR") + h.sound.count("FireB"), 1);
    }
}

TEST(Destruction, TheLoserPlaysFirstInTheNextGame) {
    struct Case {
        Side side;
        Flag twoPlayers;
        bool computerFires;
    };
    // The loser opens the next game, so the computer shoots unasked in one combination: blue lost
    // and there is a single player.
    for (const Case& c :
         {Case{kRed, kFalse, false}, Case{kBlue, kFalse, true}, Case{kRed, kTrue, false}, Case{kBlue, kTrue, false}}) {
        SCOPED_TRACE(testing::Message() << c.side.name << (c.twoPlayers ? ", two players" : ", single player"));
        Harness h;
        h.game.Form_Load();
        Game& game = h.game;
        game.TwoPlayers = c.twoPlayers;
        const double oldLeft = (game.*c.side.tank).Left();
        FireStraightUp(h, c.side.red);
        h.runTimer(1000);
        ASSERT_TRUE(game.StatusIs(phase::kPressSpace));
        // The counts so far include the explosion's wait and the helper's own shot, so the checks
        // below look at what Space adds to them.
        const std::size_t waits = h.pump.deadlines.size();
        const int fired = h.sound.count("FireB");

        // When the computer is to open, its whole turn, pause included, runs inside this call, so
        // its shell is already in flight on return.
        game.Form_KeyDown(vk::Space, 0);

        EXPECT_NE((game.*c.side.tank).Left(), oldLeft) << "a new landscape";
        EXPECT_EQ(game.pctField.PixelAt(0, Game::kFieldHeight - 1), kGroundGreen) << "with its ground";
        EXPECT_EQ(game.IsRedTurn, c.side.red);
        EXPECT_EQ((game.*c.side.winnerScore).Caption, "1");
        if (c.computerFires) {
            // The computer's first shot, after its one-second pause.
            ASSERT_EQ(h.pump.deadlines.size(), waits + 1);
            // Entry waits - 1 is the deadline of the explosion. The computer's pause begins when
            // that one ends, so the two lie exactly one second apart.
            EXPECT_DOUBLE_EQ(h.pump.deadlines.back() - h.pump.deadlines[waits - 1], 1);
            EXPECT_TRUE(game.StatusIs(phase::kFired));
            EXPECT_EQ(game.Flying, kTrue);
            EXPECT_EQ(game.FirstAim, kFalse);
            EXPECT_EQ(h.sound.count("FireB"), fired + 1);
        } else {
            EXPECT_EQ(h.pump.deadlines.size(), waits);
            EXPECT_TRUE(game.StatusIs(c.side.red ? phase::kRedPlays : phase::kBluePlays));
            EXPECT_EQ(game.Flying, kFalse);
            EXPECT_EQ(game.FirstAim, kTrue);
        }
    }
}

TEST(Destruction, TheComputerLaughsAtAboutOneInThreeOfItsWinsAndOnlyThen) {
    struct Case {
        const char* what;
        Flag twoPlayers;
        Flag redKill;
        double low;
        double high;
    };
    // With 3000 trials a chance of one in three gives about 1000 laughs with a standard deviation
    // near 26. The bounds allow 840 to 1170, roughly six deviations either way, while 0 and 0
    // demand that no laugh is heard at all.
    const Case cases[] = {
        {"single player, red destroyed", kFalse, kTrue, 0.28, 0.39},
        {"single player, blue destroyed", kFalse, kFalse, 0, 0},
        {"two players, red destroyed", kTrue, kTrue, 0, 0},
        {"two players, blue destroyed", kTrue, kFalse, 0, 0},
    };
    constexpr int kTrials = 3000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h(7);
        h.game.Form_Load();
        h.game.TwoPlayers = c.twoPlayers;
        const int reseeds = h.random.reseeds;
        // KillTank is called directly, without a shot or timer ticks, so the draws and sounds
        // counted here come from the destruction alone.
        for (int i = 0; i < kTrials; ++i) h.game.KillTank(c.redKill);
        EXPECT_EQ(h.random.reseeds - reseeds, kTrials) << "each destruction re-seeds";
        const double share = h.sound.count("Laugh") / static_cast<double>(kTrials);
        EXPECT_GE(share, c.low);
        EXPECT_LE(share, c.high);
        // The score is read back from the label each time, well past one digit.
        EXPECT_EQ((c.redKill ? h.game.lblBlueScore : h.game.lblRedScore).Caption, std::to_string(kTrials));
        EXPECT_EQ(h.game.LastLoser, c.redKill);
    }
}

// Int(3 × Rnd + 1) draws 1, 2 or 3, and only 1 laughs.
TEST(Destruction, TheComputerLaughsWhenItsDrawIsOne) {
    struct Case {
        float rnd;
        int laughs;
    };
    // 0.33 gives Int(1.99) = 1 and laughs; 0.34 gives Int(2.02) = 2 and does not. 0.5 gives 2 and
    // 0.9 gives 3.
    for (const Case& c : {Case{0, 1}, Case{0.33f, 1}, Case{0.34f, 0}, Case{0.5f, 0}, Case{0.9f, 0}}) {
        SCOPED_TRACE(c.rnd);
        Harness h;
        h.game.Form_Load();
        h.game.TwoPlayers = kFalse;
        h.random.script = {c.rnd};
        h.game.KillTank(kTrue);
        EXPECT_EQ(h.sound.count("Laugh"), c.laughs);
        EXPECT_TRUE(h.random.script.empty()) << "one draw";
    }
}

// Low in the field, the box cleared over a destroyed tank ends 300 rows above its top:
// from (100, 50) to (116, 356), its right and bottom edges included, both while the
// explosion shows and once the wreck is left.
TEST(Destruction, ClearsThreeHundredRowsAboveTheTankAcrossItsWidth) {
    for (const Side& side : {kRed, kBlue}) {
        SCOPED_TRACE(side.name);
        Harness h;
        h.game.Form_Load();
        Game& game = h.game;
        (game.*side.tank).Move(100, 350);
        // The black area is wider than the box to be cleared, by two columns on either side and
        // ten rows above, and runs to the bottom of the field, so clearing too much shows up as
        // well as clearing too little.
        game.pctField.Box(98, 40, 118, Game::kFieldHeight - 1, kBlack);
        // Whether the cleared box is sky and all round it still black, but for the picture
        // whose top-left is at (100, pictureTop).
        auto cleared = [&game](const HandDrawn& picture, int pictureTop) -> testing::AssertionResult {
            if (auto shown = Shows(game.pctField, 100, pictureTop, picture); !shown) return shown;
            for (int y = 40; y < Game::kFieldHeight; ++y)
                for (int x = 98; x <= 118; ++x) {
                    // These pixels were already compared by Shows and may have any colour of the
                    // picture.
                    if (x >= 100 && x < 100 + picture.width() && y >= pictureTop && y < pictureTop + picture.height())
                        continue;
                    // Both ends are included, which makes the box 17 columns wide, one more than
                    // the 16 that SkyAbove looks at.
                    const Colour want = x >= 100 && x <= 116 && y >= 50 && y <= 356 ? kSkyCyan : kBlack;
                    if (game.pctField.PixelAt(x, y) != want)
                        return testing::AssertionFailure()
                               << "(" << x << "," << y << ") is " << std::hex << game.pctField.PixelAt(x, y);
                }
            return testing::AssertionSuccess();
        };
        bool waited = false;
        h.pump.duringNextWait([&] {
            waited = true;
            EXPECT_TRUE(cleared(side.explosion, 344));
        });
        game.KillTank(side.red);
        EXPECT_TRUE(waited);
        // The wreck starts six rows lower than the explosion did, so rows 344 to 349 must have
        // turned back to sky.
        EXPECT_TRUE(cleared(side.wreck, 350));
    }
}

TEST(Destruction, AutoNextStartsTheNextGameAfterOneSecond) {
    Harness h;
    h.game.Form_Load();
    Game& game = h.game;
    game.AutoNext = 1;
    const double oldLeft = game.TankRed.Left();
    FireStraightUp(h, kTrue);
    bool paused = false;
    // The second callback is registered from inside the first, which ties it to the wait that
    // follows the explosion: the pause before the next game.
    h.pump.duringNextWait([&] {  // the explosion
        h.pump.duringNextWait([&] {
            paused = true;
            EXPECT_TRUE(game.StatusIs(phase::kPatience));
            EXPECT_EQ(game.TankRed.Left(), oldLeft);
            // Like the blue turn, the pause refuses the mode commands.
            game.mnuMulti_Click();
            EXPECT_EQ(game.TwoPlayers, kFalse);
        });
    });

    h.runTimer(1000);

    ASSERT_TRUE(paused);
    ASSERT_EQ(h.pump.deadlines.size(), 2u);
    EXPECT_DOUBLE_EQ(h.pump.deadlines[1] - h.pump.deadlines[0], 1);
    // Red lost and so opens the new game. No computer turn follows, which is why there are two
    // deadlines and not three, and no shell is in flight.
    EXPECT_TRUE(game.StatusIs(phase::kRedPlays));
    EXPECT_NE(game.TankRed.Left(), oldLeft);
    EXPECT_EQ(game.FirstAim, kTrue);
    EXPECT_EQ(game.Flying, kFalse);
    EXPECT_EQ(game.lblBlueScore.Caption, "1");
}

TEST(Destruction, SpaceDuringTheAutoNextPauseStartsTheGameAndTheAutomaticFireShootsItsFirstShotOnce) {
    for (const Side& side : {kRed, kBlue}) {
        SCOPED_TRACE(side.name);
        Harness h;
        h.game.Form_Load();
        Game& game = h.game;
        game.AutoNext = 1;
        FireStraightUp(h, side.red);
        double newLeft = 0;
        AimData computerAim;
        h.pump.duringNextWait([&] {
            h.pump.duringNextWait([&] {
                // Space sets up the new game in the middle of the pause. If blue lost, the
                // computer's turn also runs within this call, so the aim read below is the one it
                // fired with.
                game.Form_KeyDown(vk::Space, 0);
                game.Form_KeyUp(vk::Space, 0);
                newLeft = game.TankRed.Left();
                computerAim = game.BlueAim;
            });
        });

        // Up to the tick that destroys the tank; the new game's shell must not fly on.
        while (h.sound.count(side.crash) == 0 && game.tmTimer.Enabled && h.clock.now < 2000) {
            h.clock.now += game.tmTimer.Interval / 1000.0;
            game.Enter([&] { game.tmTimer_Timer(); });
        }

        // The pause still ends in its automatic Fire. An unchanged position shows that this did
        // not set up a second landscape.
        EXPECT_EQ(game.TankRed.Left(), newLeft) << "one new game only";
        EXPECT_TRUE(game.StatusIs(phase::kFired));
        EXPECT_EQ(game.Flying, kTrue);
        EXPECT_TRUE(game.tmTimer.Enabled);
        EXPECT_EQ(game.IsRedTurn, side.red);
        if (side.red) {
            // The automatic Fire launches red's shot with the starting aim.
            EXPECT_EQ(game.RedAim, (AimData{30, 400}));
            EXPECT_NEAR(game.ShotSpeed.X, 400 * Game::SinDeg(30), 1e-9);
            EXPECT_NEAR(game.ShotSpeed.Y, 400 * Game::CosDeg(30), 1e-9);
            // One shot is the helper's and the other the automatic one. For blue, the second is
            // the computer's and the automatic Fire adds none.
            EXPECT_EQ(h.sound.count("FireR"), 2);
        } else {
            // The computer fired inside Space; the automatic Fire finds a shell in flight.
            EXPECT_EQ(game.BlueAim, computerAim);
            EXPECT_NE(computerAim, (AimData{-30, 400}));
            EXPECT_EQ(h.sound.count("FireB"), 2);
        }
    }
}

}  // namespace
}  // namespace dunivo::test
