// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "case_name.h"
#include "harness.h"

namespace dunivo::test {
namespace {

constexpr Colour kGrey = RGB(128, 128, 128);

// A first game, then a flat field under it: sky down to row kGround, ground below, red at
// x 150 and blue at x 450 standing on it. Two players unless a test says otherwise, so
// that the end of a flight does not start the computer.
class Flight : public ::testing::Test {
protected:
    static constexpr int kGround = 300;

    void SetUp() override {
        game.Form_Load();
        game.TwoPlayers = kTrue;
        Surface& field = game.pctField;
        field.SetBackColor(kSkyCyan);
        field.Box(0, kGround, Game::kFieldWidth - 1, Game::kFieldHeight - 1, kGroundGreen);
        game.TankRed.Move(150, kGround - game.TankRed.Height());
        game.TankBlue.Move(450, kGround - game.TankBlue.Height());
        game.TankFresh();
    }

    // Fires the side to play, then puts the shell where a case needs it (pixels) with
    // the velocity it needs (twips).
    void launch(double x, double y, Vector velocity) {
        game.Fire();
        game.ShotX = x * 15;
        game.ShotY = y * 15;
        game.ShotSpeed = velocity;
    }
    void tick() {
        h.clock.now += game.tmTimer.Interval / 1000.0;
        game.Enter([this] { game.tmTimer_Timer(); });
    }
    // Ticks until the flight ends; returns the ticks run.
    int fly(int limit = 2000) {
        int ticks = 0;
        while (game.Flying == kTrue && ticks < limit) {
            tick();
            ++ticks;
        }
        return ticks;
    }
    Colour at(int x, int y) const { return game.pctField.PixelAt(x, y); }
    void strip(int x, Colour colour) { game.pctField.Box(x, 60, x, 140, colour); }

    Harness h;
    Game& game = h.game;
};

TEST_F(Flight, FireLaunchesFromAboveTheMiddleOfTheSidesTank) {
    struct Case {
        const char* name;
        Flag isRedTurn;
        const SpritePicture& tank;
        const char* sound;
        double vx, vy;
    };
    game.BlueAim = {-60, 500};
    // Any value but -1 picks blue.
    for (const Case& c : {Case{"red", kTrue, game.TankRed, "FireR", 200, 346.410},
                          Case{"blue", kFalse, game.TankBlue, "FireB", -433.013, 250},
                          Case{"one", 1, game.TankBlue, "FireB", -433.013, 250}}) {
        SCOPED_TRACE(c.name);
        game.Flying = kFalse;
        game.tmTimer.Enabled = false;
        game.JustFired = kFalse;
        game.IsRedTurn = c.isRedTurn;
        h.sound.played.clear();

        game.Fire();

        EXPECT_EQ(game.pctField.mousePointer, MousePointer::Custom);
        EXPECT_EQ(game.lblStat.Caption, "Vystřeleno");
        EXPECT_EQ(h.sound.played, std::vector<std::string>{std::string("/game/") + c.sound + ".WAV"});
        EXPECT_EQ(game.pctField.ScaleMode, ScaleMode::Pixels);
        EXPECT_DOUBLE_EQ(game.ShotX, (c.tank.Left() + 8) * 15);
        EXPECT_DOUBLE_EQ(game.ShotY, c.tank.Top() * 15 - 5);
        EXPECT_NEAR(game.ShotSpeed.X, c.vx, 1e-3);
        EXPECT_NEAR(game.ShotSpeed.Y, c.vy, 1e-3);
        EXPECT_EQ(game.JustFired, kTrue);
        EXPECT_EQ(game.Flying, kTrue);
        EXPECT_TRUE(game.tmTimer.Enabled);
    }
}

TEST_F(Flight, FireWhileAShellFliesDoesNothing) {
    game.Fire();
    tick();
    const double x = game.ShotX, y = game.ShotY, vy = game.ShotSpeed.Y;
    game.IsRedTurn = kFalse;
    game.Fire();
    EXPECT_EQ(game.ShotX, x);
    EXPECT_EQ(game.ShotY, y);
    EXPECT_EQ(game.ShotSpeed.Y, vy);
    EXPECT_EQ(game.JustFired, kFalse);
    EXPECT_EQ(h.sound.count("FireB"), 0);
}

TEST_F(Flight, StraightUpRisesFortyTicksAndFallsBackOntoItsOwnTank) {
    ASSERT_TRUE(game.scrAngle.Set(0));
    ASSERT_EQ(game.RedAim, (AimData{0, 400}));
    game.Fire();
    const double x = game.ShotX;
    std::vector<double> heights{game.ShotY};
    while (game.Flying == kTrue && heights.size() < 500) {
        tick();
        heights.push_back(game.ShotY);
        EXPECT_EQ(game.ShotX, x);
    }
    for (std::size_t n = 1; n <= 40; ++n) EXPECT_LT(heights[n], heights[n - 1]) << "tick " << n;
    EXPECT_EQ(heights[41], heights[40]);
    for (std::size_t n = 42; n < heights.size(); ++n) EXPECT_GT(heights[n], heights[n - 1]) << "tick " << n;

    EXPECT_EQ(h.sound.count("CrashR"), 1);
    EXPECT_EQ(h.sound.count("EarthQ"), 0);
    EXPECT_EQ(game.lblBlueScore.Caption, "1");
    EXPECT_EQ(game.lblRedScore.Caption, "0");
    EXPECT_EQ(game.lblStat.Caption, "Stiskněte mezerník");
    EXPECT_EQ(game.lblStat.ForeColor, kBlack);
    EXPECT_EQ(game.LastLoser, kTrue);
    EXPECT_GT(game.TickCount, 70);
    EXPECT_FALSE(game.tmTimer.Enabled);
    EXPECT_EQ(game.pctField.mousePointer, MousePointer::Arrow);
}

// A velocity of (75, 150) twips moves the shell 15 across and 30 up in the first tick,
// then loses 10 of its upward speed.
TEST_F(Flight, EachTickMovesTheShellAFifthOfItsVelocityThenAppliesGravity) {
    launch(300, 100, {75, 150});
    tick();
    EXPECT_EQ(game.ShotX, 4515);
    EXPECT_EQ(game.ShotY, 1470);
    EXPECT_EQ(game.ShotSpeed.Y, 140);
    EXPECT_EQ(at(301, 98), kShellRed);
    tick();
    EXPECT_EQ(game.ShotX, 4530);
    EXPECT_EQ(game.ShotY, 1442);
    EXPECT_EQ(game.ShotSpeed.Y, 130);
    EXPECT_EQ(at(302, 96), kShellRed);
    EXPECT_EQ(at(301, 98), kSkyCyan) << "no trail";
}

struct Shooter {
    const char* name;
    Flag red;  // fires
    const char* next;
    int nextAngle;
    const char* nextFire;
};

void PrintTo(const Shooter& c, std::ostream* os) { *os << c.name; }

class GroundHit : public Flight, public ::testing::WithParamInterface<Shooter> {};

TEST_P(GroundHit, CutsACraterAndPassesTheTurn) {
    const Shooter& side = GetParam();
    game.SetupTurn(side.red);
    launch(300, 280, {0, 0});
    fly();
    const int px = CInt(game.ShotX / 15), py = CInt(game.ShotY / 15);
    ASSERT_EQ(px, 300);
    ASSERT_GE(py + 4, kGround);
    ASSERT_EQ(game.ShotY, py * 15) << "the crater's centre is a whole pixel";

    EXPECT_EQ(h.sound.count("EarthQ"), 1);
    EXPECT_EQ(at(300, py + 7), kSkyCyan);
    EXPECT_EQ(at(305, py + 6), kSkyCyan);
    EXPECT_EQ(at(300, py + 10), kSkyCyan);  // radius 10
    EXPECT_EQ(at(300, py + 11), kGroundGreen);
    EXPECT_EQ(at(306, py + 8), kSkyCyan);
    EXPECT_EQ(at(307, py + 8), kGroundGreen);
    EXPECT_EQ(at(300, py + 12), kGroundGreen);
    EXPECT_EQ(at(315, kGround + 1), kGroundGreen);
    EXPECT_EQ(at(300, py + 25), kGroundGreen);  // no wider circle
    EXPECT_FALSE(game.tmTimer.Enabled);
    EXPECT_EQ(game.Flying, kFalse);
    EXPECT_EQ(game.pctField.mousePointer, MousePointer::Arrow);
    EXPECT_EQ(game.IsRedTurn, Not(side.red));
    EXPECT_EQ(game.lblStat.Caption, side.next);
    EXPECT_EQ(game.scrAngle.Value(), side.nextAngle);
    EXPECT_EQ(h.sound.count(side.nextFire), 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(, GroundHit, ::testing::Values(
    Shooter{.name = "Red",  .red = kTrue,  .next = "Hraje modrý tank",   .nextAngle = -30, .nextFire = "FireB"},
    Shooter{.name = "Blue", .red = kFalse, .next = "Hraje červený tank", .nextAngle = 30,  .nextFire = "FireR"}),
    CaseName());
// clang-format on

// Between the shell's start and its end, a landing leaves its mark only within the crater
// of radius 10 round where it came down.
TEST_F(Flight, ALandingChangesTheFieldOnlyWithinItsCrater) {
    launch(60, 280, {0, 0});
    const Surface before = game.pctField;
    fly();
    ASSERT_EQ(h.sound.count("EarthQ"), 1);
    const double px = game.ShotX / 15, py = game.ShotY / 15;
    int changed = 0;
    for (int y = 0; y < Game::kFieldHeight; ++y)
        for (int x = 0; x < Game::kFieldWidth; ++x) {
            if (at(x, y) == before.PixelAt(x, y)) continue;
            ++changed;
            EXPECT_LE((x - px) * (x - px) + (y - py) * (y - py), 100) << "(" << x << "," << y << ")";
        }
    EXPECT_GT(changed, 0);
}

// The crater of a shell landing just beside the red tank cuts into it; the end of the
// flight redraws the tank whole (its two rows without tracks are all red).
TEST_F(Flight, ALandingBesideATankLeavesTheTankWhole) {
    launch(170, 280, {0, 0});
    fly();
    ASSERT_EQ(h.sound.count("EarthQ"), 1);
    ASSERT_EQ(at(170, kGround + 5), kSkyCyan);
    for (int x = 150; x < 166; ++x) {
        EXPECT_EQ(at(x, kGround - 4), kPureRed) << x;
        EXPECT_EQ(at(x, kGround - 3), kPureRed) << x;
    }
}

struct Probe {
    const char* name;
    int dx, dy;  // where one ground pixel lies from the shell
    bool seen;
};

void PrintTo(const Probe& c, std::ostream* os) { *os << c.name; }

class Probes : public Flight, public ::testing::WithParamInterface<Probe> {};

TEST_P(Probes, OnlyTheFivePointsAroundTheShellAreRead) {
    const Probe& c = GetParam();
    game.pctField.Box(300 + c.dx, 100 + c.dy, 300 + c.dx, 100 + c.dy, kGroundGreen);
    launch(300, 100, {0, 0});
    tick();
    EXPECT_EQ(game.Flying, c.seen ? kFalse : kTrue);
    EXPECT_EQ(h.sound.count("EarthQ"), c.seen ? 1 : 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(, Probes, ::testing::Values(
    Probe{.name = "FourBelow",  .dx = 0,  .dy = 4,  .seen = true},
    Probe{.name = "FourAbove",  .dx = 0,  .dy = -4, .seen = true},
    Probe{.name = "FourRight",  .dx = 4,  .dy = 0,  .seen = true},
    Probe{.name = "FourLeft",   .dx = -4, .dy = 0,  .seen = true},
    Probe{.name = "ThreeAbove", .dx = 0,  .dy = -3, .seen = true},
    Probe{.name = "ThreeBelow", .dx = 0,  .dy = 3,  .seen = false},
    Probe{.name = "FiveAbove",  .dx = 0,  .dy = -5, .seen = false},
    Probe{.name = "Diagonal",   .dx = 4,  .dy = 4,  .seen = false}),
    CaseName());
// clang-format on

// The shell falls beside a blue strip and, in its eleventh tick, sees a ground pixel
// below it too.
TEST_F(Flight, GroundSeenWithATankInOneTickIsALanding) {
    strip(304, kPureBlue);
    game.pctField.Box(300, 111, 300, 111, kGroundGreen);
    launch(300, 100, {0, 0});
    EXPECT_EQ(fly(), 11);
    EXPECT_EQ(h.sound.count("EarthQ"), 1);
    EXPECT_EQ(h.sound.count("CrashB"), 0);
    EXPECT_EQ(game.lblStat.Caption, "Hraje modrý tank");
}

// A shell falls down a shaft of rock (a colour that stops nothing) to the bottom of the
// field: on the bottom row it is still inside, below it the flight ends.
TEST_F(Flight, AShellBelowTheBottomEndsTheFlight) {
    game.pctField.Box(290, kGround, 310, Game::kFieldHeight - 1, kGrey);
    launch(300, 387, {0, -150});
    tick();
    ASSERT_EQ(game.ShotY, Game::kFieldHeight * 15);
    EXPECT_EQ(game.Flying, kTrue);
    tick();
    EXPECT_EQ(game.Flying, kFalse);
    EXPECT_FALSE(game.tmTimer.Enabled);
    EXPECT_EQ(h.sound.count("EarthQ"), 0);
    EXPECT_EQ(game.lblStat.Caption, "Hraje modrý tank");
    // The exit crater, centred below the field, shows its top.
    EXPECT_EQ(at(300, 388), kSkyCyan);
    EXPECT_EQ(at(300, 382), kSkyCyan);
    EXPECT_EQ(at(300, 381), kGrey);
}

struct EdgeCase {
    const char* name;
    std::uint8_t pong;
    double x;                       // pixels
    double vx;                      // twips
    double wrappedX;                // twips after the first tick, when wrapping
    int wrappedPixel;               // where the second tick draws the shell
    int craterPixel, beyondCrater;  // inside and outside the exit crater, without wrapping
};

void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

class SideEdge : public Flight, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(SideEdge, WrapsWithPongAndEndsTheFlightWithout) {
    const EdgeCase& c = GetParam();
    game.Pong = c.pong;
    // Something to show the exit crater on: in the sky it would not be seen.
    game.pctField.Box(0, 90, 20, 110, kGrey);
    game.pctField.Box(613, 90, 633, 110, kGrey);
    launch(c.x, 100, {c.vx, 0});
    tick();
    if (c.pong != 0) {
        EXPECT_EQ(game.Flying, kTrue);
        EXPECT_EQ(game.ShotX, c.wrappedX);
        EXPECT_EQ(game.ShotSpeed.X, c.vx);
        tick();
        EXPECT_EQ(game.ShotX, c.wrappedX + c.vx / 5);
        EXPECT_EQ(at(c.wrappedPixel, 100), kShellRed);
        EXPECT_EQ(game.lblStat.Caption, "Vystřeleno");
    } else {
        EXPECT_EQ(game.Flying, kFalse);
        EXPECT_FALSE(game.tmTimer.Enabled);
        EXPECT_EQ(game.lblStat.Caption, "Hraje modrý tank");
        EXPECT_EQ(at(c.craterPixel, 100), kSkyCyan);
        EXPECT_EQ(at(c.beyondCrater, 100), kGrey);
        EXPECT_EQ(h.sound.count("EarthQ"), 0);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(, SideEdge, ::testing::Values(
    EdgeCase{.name = "RightPong", .pong = 1, .x = 633, .vx = 300, .wrappedX = 0, .wrappedPixel = 4, .craterPixel = 0, .beyondCrater = 0},
    EdgeCase{.name = "LeftPong", .pong = 1, .x = 1, .vx = -300, .wrappedX = Game::kFieldWidth * 15, .wrappedPixel = 630, .craterPixel = 0, .beyondCrater = 0},
    EdgeCase{.name = "RightNoPong", .pong = 0, .x = 633, .vx = 300, .wrappedX = 0, .wrappedPixel = 0, .craterPixel = 630, .beyondCrater = 620},
    EdgeCase{.name = "LeftNoPong", .pong = 0, .x = 1, .vx = -300, .wrappedX = 0, .wrappedPixel = 0, .craterPixel = 4, .beyondCrater = 15},
    // A fifteenth of a pixel past the edge is out.
    EdgeCase{.name = "JustPastRightNoPong", .pong = 0, .x = 633, .vx = 80, .wrappedX = 0, .wrappedPixel = 0, .craterPixel = 630, .beyondCrater = 620},
    EdgeCase{.name = "JustPastLeftNoPong", .pong = 0, .x = 1, .vx = -80, .wrappedX = 0, .wrappedPixel = 0, .craterPixel = 4, .beyondCrater = 15}),
    CaseName());
// clang-format on

struct EdgeLine {
    const char* name;
    std::uint8_t pong;
    double x;   // pixels
    double vx;  // twips: one tick takes the shell exactly onto the edge
};

void PrintTo(const EdgeLine& c, std::ostream* os) { *os << c.name; }

class OnTheSideEdge : public Flight, public ::testing::WithParamInterface<EdgeLine> {};

TEST_P(OnTheSideEdge, AShellExactlyOnItIsStillInside) {
    const EdgeLine& c = GetParam();
    game.Pong = c.pong;
    launch(c.x, 100, {c.vx, 0});
    tick();
    EXPECT_EQ(game.Flying, kTrue);
    EXPECT_EQ(game.ShotX, c.x * 15 + c.vx / 5);
    EXPECT_EQ(game.lblStat.Caption, "Vystřeleno");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(, OnTheSideEdge, ::testing::Values(
    EdgeLine{.name = "LeftPong",    .pong = 1, .x = 1,   .vx = -75},
    EdgeLine{.name = "LeftNoPong",  .pong = 0, .x = 1,   .vx = -75},
    EdgeLine{.name = "RightPong",   .pong = 1, .x = 633, .vx = 75},
    EdgeLine{.name = "RightNoPong", .pong = 0, .x = 633, .vx = 75}),
    CaseName());
// clang-format on

TEST_F(Flight, AShellAboveTheTopComesBackAndIsDrawnAgain) {
    launch(300, 5, {0, 300});
    bool wentAbove = false;
    bool drawnOnReturn = false;
    for (int n = 0; n < 500 && game.Flying == kTrue; ++n) {
        tick();
        if (game.ShotY < 0) {
            wentAbove = true;
            EXPECT_EQ(game.Flying, kTrue);
        } else if (wentAbove && !drawnOnReturn && game.Flying == kTrue) {
            drawnOnReturn = true;
            EXPECT_EQ(at(300, CInt(game.ShotY / 15)), kShellRed);
        }
    }
    EXPECT_TRUE(wentAbove);
    EXPECT_TRUE(drawnOnReturn);
    EXPECT_EQ(h.sound.count("EarthQ"), 1);
}

struct TankColours {
    const char* name;
    bool red, blue;  // strips beside the shell's path
    double vy;
    int ticks;
    const char* crash;
    Flag loser;
};

void PrintTo(const TankColours& c, std::ostream* os) { *os << c.name; }

class TankHit : public Flight, public ::testing::WithParamInterface<TankColours> {};

// The shell falls between two strips that the side probes see from the first tick.
TEST_P(TankHit, CountsOnlyAfterTenTicksAndOutsideTheApexAndBlueWins) {
    const TankColours& c = GetParam();
    if (c.red) strip(296, kPureRed);
    if (c.blue) strip(304, kPureBlue);
    launch(300, 100, {0, c.vy});
    EXPECT_EQ(fly(), c.ticks);
    EXPECT_EQ(game.TickCount, c.ticks);
    EXPECT_EQ(h.sound.count(c.crash), 1);
    EXPECT_EQ(h.sound.count("CrashR") + h.sound.count("CrashB"), 1);
    EXPECT_EQ(game.LastLoser, c.loser);
    EXPECT_EQ(game.lblStat.Caption, "Stiskněte mezerník");
    EXPECT_EQ(game.IsRedTurn, kTrue);  // the turn does not pass
    EXPECT_EQ((c.loser == kTrue ? game.lblBlueScore : game.lblRedScore).Caption, "1");
    // The crater where the shell was cuts the strips beside it, and only there.
    const int py = CInt(game.ShotY / 15);
    for (auto [present, x, colour] : {std::tuple{c.red, 296, kPureRed}, std::tuple{c.blue, 304, kPureBlue}}) {
        if (!present) continue;
        EXPECT_EQ(at(x, py), kSkyCyan) << x;
        EXPECT_EQ(at(x, 60), colour) << x;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(, TankHit, ::testing::Values(
    TankColours{.name = "Red",                       .red = true,  .blue = false, .vy = 0,     .ticks = 11, .crash = "CrashR", .loser = kTrue},
    TankColours{.name = "Blue",                      .red = false, .blue = true,  .vy = 0,     .ticks = 11, .crash = "CrashB", .loser = kFalse},
    TankColours{.name = "BothIsBlue",                .red = true,  .blue = true,  .vy = 0,     .ticks = 11, .crash = "CrashB", .loser = kFalse},
    // Tick 11 leaves a vertical speed of exactly 10: not yet a hit.
    TankColours{.name = "RisingTenAtTick11",         .red = false, .blue = true,  .vy = 120,   .ticks = 12, .crash = "CrashB", .loser = kFalse},
    TankColours{.name = "FallingTenAtTick11",        .red = false, .blue = true,  .vy = 100,   .ticks = 12, .crash = "CrashB", .loser = kFalse},
    TankColours{.name = "RedRisingTenAtTick11",      .red = true,  .blue = false, .vy = 120,   .ticks = 12, .crash = "CrashR", .loser = kTrue},
    TankColours{.name = "RedFallingTenAtTick11",     .red = true,  .blue = false, .vy = 100,   .ticks = 12, .crash = "CrashR", .loser = kTrue},
    // 10.5 rounds to 10, half to even.
    TankColours{.name = "RisingTenAndAHalfAtTick11", .red = false, .blue = true,  .vy = 120.5, .ticks = 12, .crash = "CrashB", .loser = kFalse}),
    CaseName());
// clang-format on

// The tick count stops at the largest 16-bit number instead of turning negative, so a
// shell that has flown that long still destroys the tank it meets.
TEST_F(Flight, ATickCountAtItsLimitStaysThereAndAHitStillCounts) {
    constexpr std::int16_t kLimit = std::numeric_limits<std::int16_t>::max();
    strip(304, kPureBlue);
    launch(300, 100, {0, 0});
    tick();
    ASSERT_EQ(game.Flying, kTrue) << "the first tick's hit does not count";
    game.TickCount = kLimit;
    tick();
    EXPECT_EQ(game.TickCount, kLimit);
    EXPECT_EQ(h.sound.count("CrashB"), 1);
    EXPECT_EQ(game.Flying, kFalse);
}

TEST_F(Flight, ATickInsideTheExplosionsWaitOrAfterTheFlightDoesNothing) {
    strip(304, kPureBlue);
    launch(300, 100, {0, 0});
    auto aTickChangesNothing = [this] {
        const double x = game.ShotX, y = game.ShotY, vy = game.ShotSpeed.Y;
        const std::int16_t ticks = game.TickCount;
        const std::size_t sounds = h.sound.played.size();
        game.pctField.TakeDirty();
        game.tmTimer_Timer();
        return game.ShotX == x && game.ShotY == y && game.ShotSpeed.Y == vy && game.TickCount == ticks &&
               h.sound.played.size() == sounds && game.pctField.TakeDirty().empty();
    };
    bool flyingInWait = false, unchanged = false, running = false;
    h.pump.duringNextWait([&] {
        flyingInWait = game.Flying == kTrue;
        running = game.TickRunning();
        unchanged = aTickChangesNothing();
    });
    EXPECT_EQ(fly(), 11);
    EXPECT_TRUE(flyingInWait);
    EXPECT_TRUE(running);
    EXPECT_TRUE(unchanged);
    EXPECT_FALSE(game.TickRunning());
    EXPECT_EQ(h.sound.count("CrashB"), 1);
    // A tick that the toolkit still delivers after the flight ended.
    EXPECT_TRUE(aTickChangesNothing());
}

TEST_F(Flight, InSinglePlayerTheComputerFiresWithinTheTickThatEndsRedsFlight) {
    game.TwoPlayers = kFalse;
    launch(300, 280, {0, 0});
    std::string statusInWait;
    bool tickInWait = false;
    h.pump.duringNextWait([&] {
        statusInWait = game.lblStat.Caption;
        tickInWait = game.TickRunning();
    });
    while (h.sound.count("EarthQ") == 0 && game.TickCount < 100) tick();

    EXPECT_EQ(statusInWait, "Hraje modrý tank");
    EXPECT_TRUE(tickInWait);
    EXPECT_EQ(h.sound.count("FireB"), 1);
    EXPECT_EQ(game.IsRedTurn, kFalse);
    EXPECT_EQ(game.lblStat.Caption, "Vystřeleno");
    EXPECT_EQ(game.Flying, kTrue);
    EXPECT_EQ(game.JustFired, kTrue);
}

struct Remembered {
    const char* name;
    Flag red;
    std::uint8_t pong;
    double startX, startY, vx;  // where the shell is put (pixels), its sideways speed (twips)
    std::int16_t x, y;          // LastShotX, LastShotY after the flight
};

void PrintTo(const Remembered& c, std::ostream* os) { *os << c.name; }

class LastShot : public Flight, public ::testing::WithParamInterface<Remembered> {};

// The computer's memory between its shots: where blue's shell was at its last tick, in
// whole pixels rounded half to even, before wrap-around moves it; red's flights leave it
// alone.
TEST_P(LastShot, IsWhereBluesShellLandedAndRedsFlightsLeaveIt) {
    const Remembered& c = GetParam();
    game.LastShotX = 7;
    game.LastShotY = 8;
    game.Pong = c.pong;
    game.SetupTurn(c.red);
    launch(c.startX, c.startY, {c.vx, 0});
    EXPECT_EQ(fly(), 1);
    EXPECT_EQ(h.sound.count("EarthQ"), 1);
    EXPECT_EQ(game.LastShotX, c.x);
    EXPECT_EQ(game.LastShotY, c.y);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(, LastShot, ::testing::Values(
    Remembered{.name = "Red",                    .red = kTrue,  .pong = 0, .startX = 301.5, .startY = 296.5, .vx = 0, .x = 7,   .y = 8},
    Remembered{.name = "Blue",                   .red = kFalse, .pong = 0, .startX = 301.5, .startY = 296.5, .vx = 0, .x = 302, .y = 296},
    // Wraps to the other edge and lands there in the same tick.
    Remembered{.name = "BlueWrappingAtTheLeft",  .red = kFalse, .pong = 1, .startX = 1,   .startY = 300, .vx = -150, .x = -1,  .y = 300},
    Remembered{.name = "BlueWrappingAtTheRight", .red = kFalse, .pong = 1, .startX = 633, .startY = 300, .vx = 150,  .x = 635, .y = 300}),
    CaseName());
// clang-format on

// Near-cyan read by a probe suspends the tanks' flood-fill erase; the next tick that
// reads none lifts it.
TEST_F(Flight, NearCyanSeenByAProbeSuspendsTheFloodFillUntilATickSeesNone) {
    game.pctField.Box(306, 100, 306, 100, kNearCyan);
    launch(300, 100, {150, 0});
    tick();
    EXPECT_EQ(game.NoFill, kTrue);
    tick();
    EXPECT_EQ(game.NoFill, kFalse);
}

struct Restart {
    const char* name;
    const char* phase;
    Flag twoPlayers;
    Flag lastLoser;
    const char* status;  // after Fire
    int fireB;
};

void PrintTo(const Restart& c, std::ostream* os) { *os << c.name; }

class NextGame : public Flight, public ::testing::WithParamInterface<Restart> {};

TEST_P(NextGame, FireStartsItWithTheLastLoser) {
    const Restart& c = GetParam();
    game.TwoPlayers = c.twoPlayers;
    game.LastLoser = c.lastLoser;
    game.lblStat.Caption = c.phase;
    const int reseeds = h.random.reseeds;
    game.Enter([this] { game.Fire(); });
    EXPECT_GT(h.random.reseeds, reseeds);  // a new landscape
    EXPECT_EQ(game.lblStat.Caption, c.status);
    EXPECT_EQ(game.IsRedTurn, c.lastLoser == kFalse ? kFalse : kTrue);
    EXPECT_EQ(h.sound.count("FireB"), c.fireB);
    EXPECT_EQ(h.sound.count("FireR"), 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(, NextGame, ::testing::Values(
    Restart{.name = "RedLost",               .phase = "Stiskněte mezerník", .twoPlayers = kFalse, .lastLoser = kTrue,  .status = "Hraje červený tank", .fireB = 0},
    Restart{.name = "BlueLostComputerFires", .phase = "Stiskněte mezerník", .twoPlayers = kFalse, .lastLoser = kFalse, .status = "Vystřeleno",         .fireB = 1},
    Restart{.name = "BlueLostTwoPlayers",    .phase = "Stiskněte mezerník", .twoPlayers = kTrue,  .lastLoser = kFalse, .status = "Hraje modrý tank",   .fireB = 0},
    Restart{.name = "AutomaticRestart",      .phase = "Strpení...",         .twoPlayers = kTrue,  .lastLoser = kTrue,  .status = "Hraje červený tank", .fireB = 0}),
    CaseName());
// clang-format on

class AutoRestart : public Flight, public ::testing::WithParamInterface<bool> {};

// Space in the pause before an automatic restart starts the next game at once; the
// automatic Fire then finds blue to play and fires blue's first shot.
TEST_P(AutoRestart, SpaceDuringThePauseStartsTheGameAndTheAutomaticFireShoots) {
    const bool space = GetParam();
    game.AutoNext = 1;
    strip(304, kPureBlue);
    launch(300, 100, {0, 0});
    std::string statusInPause;
    h.pump.duringNextWait([&] {      // the explosion
        h.pump.duringNextWait([&] {  // the pause
            statusInPause = game.lblStat.Caption;
            if (space) game.Enter([this] { game.Form_KeyDown(vk::Space, 0); });
        });
    });
    EXPECT_EQ(fly(11), 11);
    EXPECT_EQ(statusInPause, "Strpení...");
    EXPECT_EQ(game.IsRedTurn, kFalse);
    EXPECT_EQ(game.lblStat.Caption, space ? "Vystřeleno" : "Hraje modrý tank");
    EXPECT_EQ(h.sound.count("FireB"), space ? 1 : 0);
    EXPECT_EQ(game.BlueAim, (AimData{-30, 400}));
}

INSTANTIATE_TEST_SUITE_P(, AutoRestart, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Space" : "NoKey"); });

// Whole games between two players aiming at random through the bars.
TEST(TwoPlayerGames, EveryGameEndsWithADestroyedTank) {
    constexpr int kMaxShots = 1000;
    constexpr int kMaxTicks = 5000;
    for (std::uint32_t seed = 1; seed <= 50; ++seed) {
        SCOPED_TRACE(seed);
        Harness h(seed);
        SeededRandom aims(seed + 1000);
        Game& game = h.game;
        game.Form_Load();
        game.TwoPlayers = kTrue;
        int shots = 0;
        while (!game.StatusIs(phase::kPressSpace) && shots < kMaxShots) {
            const Flag side = game.IsRedTurn;
            const int away = 10 + static_cast<int>(70 * aims.Rnd());
            const int angle = side == kTrue ? away : -away;
            const int power = 100 + static_cast<int>(900 * aims.Rnd());
            game.Enter([&] {
                game.scrAngle.Set(angle);
                game.scrPower.Set(power);
                game.Form_KeyDown(vk::Space, 0);
                game.Form_KeyUp(vk::Space, 0);
            });
            ASSERT_EQ(side == kTrue ? game.RedAim : game.BlueAim,
                      (AimData{static_cast<std::int16_t>(angle), static_cast<std::int16_t>(power)}));
            ASSERT_EQ(game.Flying, kTrue);
            ASSERT_LT(h.runTimer(kMaxTicks), kMaxTicks);
            ASSERT_EQ(game.Flying, kFalse);
            ASSERT_EQ(game.pctField.mousePointer, MousePointer::Arrow);
            ++shots;
            if (!game.StatusIs(phase::kPressSpace)) {
                ASSERT_EQ(game.IsRedTurn, Not(side));
                ASSERT_EQ(game.lblStat.Caption, side == kTrue ? "Hraje modrý tank" : "Hraje červený tank");
            }
        }
        EXPECT_EQ(game.lblStat.Caption, "Stiskněte mezerník");
        EXPECT_EQ(game.lblStat.ForeColor, kBlack);
        EXPECT_EQ(std::stoi(game.lblRedScore.Caption) + std::stoi(game.lblBlueScore.Caption), 1);
    }
}

}  // namespace
}  // namespace dunivo::test
