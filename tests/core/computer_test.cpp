// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "first_shot.h"
#include "game.h"
#include "harness.h"

namespace dunivo::test {
namespace {

constexpr double kTop = 250;

// The random value that makes the power step floor(40 r + 15) come out as k, taken from
// the middle of k's interval so that single-precision rounding cannot tip it over.
float StepDraw(int k) { return (static_cast<float>(k) - 14.5f) / 40.0f; }

// A single-player game in which blue is about to play, with the tanks where a case
// wants them.
struct BlueToPlay : Harness {
    BlueToPlay(double redLeft, double blueLeft, double redTop = kTop, double blueTop = kTop) {
        game.Form_Load();
        game.TankRed.Move(redLeft, redTop);
        game.TankBlue.Move(blueLeft, blueTop);
        game.SetupTurn(kFalse);
    }

    // A later shot: the bars show blue's last aim and the shell ended at (x, y).
    void LastShot(int angle, int power, std::int16_t x, std::int16_t y) {
        game.scrAngle.Set(angle);
        game.scrPower.Set(power);
        game.FirstAim = kFalse;
        game.LastShotX = x;
        game.LastShotY = y;
    }

    void ExpectFiredWith(int angle, int power) {
        EXPECT_EQ(game.scrAngle.Value(), angle);
        EXPECT_EQ(game.scrPower.Value(), power);
        EXPECT_EQ(game.BlueAim, (AimData{static_cast<std::int16_t>(angle), static_cast<std::int16_t>(power)}));
        EXPECT_EQ(game.Flying, kTrue);
        EXPECT_TRUE(game.StatusIs(phase::kFired));
        EXPECT_EQ(sound.count("FireB"), 1);
        // Fire reads the record, so the shell's velocity shows what the bars carried into it.
        EXPECT_NEAR(game.ShotSpeed.X, Game::SinDeg(angle) * power, 1e-9);
        EXPECT_NEAR(game.ShotSpeed.Y, Game::CosDeg(angle) * power, 1e-9);
    }
};

TEST(ComputerFirstShot, AimsFromTheDistanceBetweenTheTanks) {
    struct Case {
        double redLeft;
        double blueLeft;
        int angle;
        int power;
    };
    const Case cases[] = {
        {20, 50, -4, 500},    // above -5: power 500
        {20, 55, -5, 235},    //
        {20, 120, -14, 300},  //
        {20, 330, -44, 510},  // -44 is not halved
        {20, 335, -22, 515},  // -45 halved
        {20, 470, -32, 580},  // -64 halved; 650 - 70
        {20, 570, -39, 660},  // -78 halved; 750 - 90
        {20, 520, -35, 630},  // -71 halved; 700 is not above 700, so 700 - 70
        {20, 521, -35, 611},  // -71 halved; 701 is above 700, so 701 - 90
        {20, 420, -28, 600},  // -57 halved; 600 is not above 600 and stays
        {20, 421, -28, 531},  // -57 halved; 601 is above 600, so 601 - 70
        // The distance is rounded half to even before anything else: 314.5 gives -44 and
        // 514, where rounding up would give -22 and 515.
        {20.25, 334.75, -44, 514},
        {20.25, 55, -5, 235},  // 34.75 counts as 35, not -4 and 500
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "distance " << c.blueLeft - c.redLeft);
        BlueToPlay h(c.redLeft, c.blueLeft);
        ASSERT_EQ(h.game.FirstAim, kTrue);
        const int reseeds = h.random.reseeds;
        const double start = h.clock.now;
        // The pause comes first: the bars still show blue's aim from the hand-over.
        h.pump.duringNextWait([&] {
            EXPECT_EQ(h.game.scrAngle.Value(), -30);
            EXPECT_EQ(h.game.scrPower.Value(), 400);
            EXPECT_EQ(h.game.Flying, kFalse);
        });

        h.game.ComputerTurn();

        h.ExpectFiredWith(c.angle, c.power);
        EXPECT_EQ(h.game.FirstAim, kFalse);
        EXPECT_EQ(h.random.reseeds, reseeds);  // only the later shots re-seed
        ASSERT_EQ(h.pump.deadlines.size(), 1u);
        EXPECT_DOUBLE_EQ(h.pump.deadlines[0], start + 1);
    }
}

TEST(ComputerFirstShot, StaysInsideBothBarsForEveryPlacement) {
    Harness h(20240611);
    h.game.Form_Load();
    constexpr float kLastBelowOne = 0.99999994f;
    for (int trial = 0; trial < 250; ++trial) {
        // The first two trials put the tanks as close and as far apart as placement allows.
        if (trial == 0) h.random.script = {kLastBelowOne, kLastBelowOne, 0.5f, 0.5f};
        if (trial == 1) h.random.script = {0.0f, 0.0f, 0.5f, 0.5f};
        h.game.Flying = kFalse;
        h.game.tmTimer.Enabled = false;
        h.game.SetupGame();
        h.game.SetupTurn(kFalse);
        const double distance = h.game.TankBlue.Left() - h.game.TankRed.Left();
        SCOPED_TRACE(testing::Message() << "trial " << trial << ", distance " << distance);
        if (trial == 0) {
            EXPECT_EQ(std::nearbyint(distance), 14);
        }
        if (trial == 1) {
            EXPECT_EQ(std::nearbyint(distance), 604);
        }

        h.game.ComputerTurn();

        const AimData aim{static_cast<std::int16_t>(h.game.scrAngle.Value()),
                          static_cast<std::int16_t>(h.game.scrPower.Value())};
        ASSERT_EQ(aim, FirstShotFor(distance));
        ASSERT_EQ(h.game.BlueAim, aim);
        EXPECT_GE(aim.Angle, -44);
        EXPECT_LE(aim.Angle, -2);
        EXPECT_TRUE(aim.Power == 500 || (aim.Power >= 214 && aim.Power <= 714)) << aim.Power;
    }
}

TEST(ComputerLaterShot, CorrectsFromWhereTheLastShellEnded) {
    struct Case {
        const char* what;
        double redLeft;
        double blueLeft;
        std::int16_t lastX;
        std::int16_t lastY;
        int angle;
        int power;
        std::optional<int> k;  // the random power step, when one is drawn
        int wantAngle;
        int wantPower;
        double blueTop = kTop;
    };
    // Red stands at its left edge 100 and top 250 unless the case moves it, and so does
    // blue's top; "Bye" is heard exactly in the cases that draw no random number.
    const Case cases[] = {
        {"near miss, 20 right of red's left edge: short", 100, 500, 120, 253, -30, 500, {}, -30, 510},
        {"near miss, 15 left of red's left edge: long", 100, 500, 85, 253, -30, 500, {}, -30, 490},
        {"near miss right on red's left edge counts as long", 100, 500, 100, 241, -30, 500, {}, -30, 490},
        {"near miss 22 right, 9 above", 100, 500, 122, 241, -30, 500, {}, -30, 510},
        {"near miss short at 991: +10 fails", 100, 500, 120, 250, -30, 991, {}, -30, 991},
        {"near miss short at 990 reaches the end", 100, 500, 120, 250, -30, 990, {}, -30, 1000},
        {"near miss long at 49: -10 fails", 100, 500, 85, 250, -30, 49, {}, -30, 49},
        {"23 right of red is no near miss", 100, 500, 123, 250, -30, 500, 30, -30, 530},
        {"10 below red's top is no near miss", 100, 500, 120, 260, -30, 500, 30, -30, 530},
        {"left the field at the left edge", 100, 500, -3, 300, -30, 500, 15, -30, 485},
        {"left the field at the left edge, largest step", 100, 500, -3, 300, -30, 500, 54, -30, 446},
        {"left the field at the right edge", 100, 500, 640, 300, -30, 500, 15, -23, 565},
        {"power 60 falls by 20 to the end", 100, 500, -3, 300, -30, 60, 20, -30, 40},
        {"power 60 cannot fall by 21", 100, 500, -3, 300, -30, 60, 21, -30, 60},
        {"960 near blue: +50 fails, +15 fits", 100, 500, 490, 255, -30, 960, 15, -23, 975},
        {"960 near blue: +40 fits", 100, 500, 490, 255, -30, 960, 40, -23, 1000},
        {"960 near blue: +41 fails", 100, 500, 490, 255, -30, 960, 41, -23, 960},
        {"960 near blue: +54 fails", 100, 500, 490, 255, -30, 960, 54, -23, 960},
        {"near blue at -15 is not steepened", 100, 500, 490, 255, -15, 500, 20, -15, 520},
        {"near blue at -16 is steepened", 100, 500, 490, 255, -16, 500, 20, -9, 570},
        {"right of blue counts as near blue", 100, 500, 520, 250, -30, 500, 20, -23, 570},
        {"far right of blue counts as near blue", 100, 500, 600, 300, -30, 500, 20, -23, 570},
        {"25 left of blue is near blue", 100, 500, 475, 255, -30, 500, 20, -23, 570},
        {"26 left of blue is not near blue", 100, 500, 474, 255, -30, 500, 20, -30, 520},
        {"ended under red's left edge counts as long", 100, 500, 100, 300, -30, 500, 20, -30, 480},
        {"near both tanks gets both corrections", 300, 319, 310, 253, -30, 500, {}, -23, 560},
        {"a near miss is measured from red's top, not blue's", 100, 500, 120, 253, -30, 500, {}, -30, 510, 300},
        {"3 below blue's top is no near miss of red", 100, 500, 120, 303, -30, 500, 30, -30, 530, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BlueToPlay h(c.redLeft, c.blueLeft, kTop, c.blueTop);
        h.LastShot(c.angle, c.power, c.lastX, c.lastY);
        if (c.k) h.random.script = {StepDraw(*c.k)};
        const int draws = h.random.draws;
        const int reseeds = h.random.reseeds;
        const double start = h.clock.now;
        // The re-seed comes after the pause, from the clock of the aiming.
        h.pump.duringNextWait([&] { EXPECT_EQ(h.random.reseeds, reseeds); });

        h.game.ComputerTurn();

        EXPECT_EQ(h.random.reseeds - reseeds, 1);

        h.ExpectFiredWith(c.wantAngle, c.wantPower);
        const bool nearMiss = !c.k;
        EXPECT_EQ(h.random.draws - draws, nearMiss ? 0 : 1);
        EXPECT_EQ(h.sound.count("Bye"), nearMiss ? 1 : 0);
        // One second before aiming, and one more after "Bye".
        ASSERT_EQ(h.pump.deadlines.size(), nearMiss ? 2u : 1u);
        EXPECT_DOUBLE_EQ(h.pump.deadlines.back(), start + (nearMiss ? 2 : 1));
    }
}

TEST(ComputerPauses, KeysAreDroppedInBothWaits) {
    BlueToPlay h(100, 500);
    h.LastShot(-30, 500, 120, 253);
    const double start = h.clock.now;
    int pressed = 0;
    auto pressKeys = [&] {
        for (std::int16_t key : {vk::Up, vk::PageUp, vk::Home, vk::Left, vk::Delete, vk::Space}) {
            h.game.Form_KeyDown(key, 0);
            h.game.Form_KeyUp(key, 0);
        }
        EXPECT_EQ(h.game.Flying, kFalse);
        EXPECT_EQ(h.game.scrPower.Value(), 500);
        EXPECT_EQ(h.game.scrAngle.Value(), -30);
        ++pressed;
    };
    h.pump.at(start + 0.5, pressKeys);  // before aiming
    h.pump.at(start + 1.5, pressKeys);  // after "Bye"

    h.game.ComputerTurn();

    EXPECT_EQ(pressed, 2);
    h.ExpectFiredWith(-30, 510);
}

TEST(ComputerPauses, TheMouseOnTheBarsStillWorksAndTheCorrectionStartsFromIt) {
    {
        SCOPED_TRACE("moved before a random step");
        BlueToPlay h(100, 500);
        h.LastShot(-30, 500, 300, 300);
        h.random.script = {StepDraw(20)};
        h.pump.duringNextWait([&] {
            h.game.scrPower.Set(700);
            h.game.scrAngle.Set(-40);
            EXPECT_EQ(h.game.BlueAim, (AimData{-40, 700}));
        });
        h.game.ComputerTurn();
        h.ExpectFiredWith(-40, 720);
    }
    {
        SCOPED_TRACE("moved after \"Bye\"");
        BlueToPlay h(100, 500);
        h.LastShot(-30, 500, 120, 253);
        h.pump.at(h.clock.now + 1.5, [&] {
            EXPECT_EQ(h.sound.count("Bye"), 1);
            h.game.scrPower.Set(300);
        });
        h.game.ComputerTurn();
        h.ExpectFiredWith(-30, 310);
    }
}

TEST(ComputerPauses, ModeCommandsRefuse) {
    BlueToPlay h(100, 500);
    h.game.lblRedScore.Caption = "2";
    h.game.lblBlueScore.Caption = "3";
    const std::string caption = h.game.Caption;
    h.pump.duringNextWait([&] {
        h.game.mnuMulti_Click();
        h.game.mnuSingle_Click();
        EXPECT_EQ(h.game.TwoPlayers, kFalse);
        EXPECT_EQ(h.game.Caption, caption);
        EXPECT_TRUE(h.game.StatusIs(phase::kBluePlays));
    });

    h.game.ComputerTurn();

    EXPECT_EQ(h.game.lblRedScore.Caption, "2");
    EXPECT_EQ(h.game.lblBlueScore.Caption, "3");
    EXPECT_EQ(h.game.TankRed.Left(), 100);  // no new game was set up
    EXPECT_EQ(h.game.TankBlue.Left(), 500);
    h.ExpectFiredWith(-28, 600);  // the first shot for 400 pixels
}

}  // namespace
}  // namespace dunivo::test
