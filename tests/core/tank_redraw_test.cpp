// SPDX-License-Identifier: GPL-3.0-or-later
// TankFresh leaves out a redraw that would give the pixels already there. These tests run
// two games on one seed side by side, one that leaves redraws out and one that draws the
// tanks every time, and compare them after every step: every pixel, what the screen is
// told to repaint, and the state a drawing leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "case_name.h"
#include "game.h"
#include "harness.h"

namespace dunivo::test {
namespace {

constexpr int W = Game::kFieldWidth;
constexpr int H = Game::kFieldHeight;

std::string At(int x, int y) { return "(" + std::to_string(x) + "," + std::to_string(y) + ")"; }

std::string Hex(Colour c) {
    std::ostringstream out;
    out << std::hex << c;
    return out.str();
}

std::vector<std::tuple<int, int, int, int>> Sorted(const DirtyRegion& region) {
    std::vector<std::tuple<int, int, int, int>> rects;
    for (const PixelRect& r : region.rects()) rects.emplace_back(r.left, r.top, r.right, r.bottom);
    std::sort(rects.begin(), rects.end());
    return rects;
}

int Left(const SpritePicture& tank) { return CInt(tank.Left()); }
int Top(const SpritePicture& tank) { return CInt(tank.Top()); }

class Twins {
public:
    explicit Twins(std::uint32_t seed = 1) : lean_(seed), full_(seed) { full_.game.RedrawTanksAlways = true; }

    Game& lean() { return lean_.game; }
    Game& full() { return full_.game; }

    // The same step in both games; `step` may be handed either harness.
    void Both(const std::function<void(Harness&)>& step) {
        step(lean_);
        step(full_);
    }
    void Tick() {
        Both([](Harness& h) {
            h.clock.now += h.game.tmTimer.Interval / 1000.0;
            h.game.Enter([&h] { h.game.tmTimer_Timer(); });
        });
    }

    // The first way the two games differ, or "". With `frame` the screen takes the changes
    // of both, as it does once a frame.
    std::string Difference(bool frame) {
        const Surface& a = lean().pctField;
        const Surface& b = full().pctField;
        const std::size_t size = static_cast<std::size_t>(W) * H;
        if (!std::equal(a.Bits(), a.Bits() + size, b.Bits()))
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    if (a.PixelAt(x, y) != b.PixelAt(x, y))
                        return At(x, y) + " is " + Hex(a.PixelAt(x, y)) + ", drawn every time " + Hex(b.PixelAt(x, y));
        const Game& l = lean();
        const Game& f = full();
        if (std::tie(l.SpotX, l.SpotY) != std::tie(f.SpotX, f.SpotY)) return "the spot differs";
        if (std::tie(a.ForeColor, a.FillColor, a.DrawWidth) != std::tie(b.ForeColor, b.FillColor, b.DrawWidth))
            return "the pen differs";
        if (l.scrAngle.Value() != f.scrAngle.Value() || l.scrPower.Value() != f.scrPower.Value() ||
            !(l.RedAim == f.RedAim) || !(l.BlueAim == f.BlueAim))
            return "the aims differ";
        if (std::tie(l.lblStat.Caption, l.lblRedScore.Caption, l.lblBlueScore.Caption, l.NoFill, l.Flying) !=
            std::tie(f.lblStat.Caption, f.lblRedScore.Caption, f.lblBlueScore.Caption, f.NoFill, f.Flying))
            return "the game's state differs";
        if (lean_.sound.played != full_.sound.played) return "the sounds differ";
        if (frame) {
            const auto leanRects = Sorted(lean().pctField.TakeDirty());
            if (leanRects != Sorted(full().pctField.TakeDirty())) return "the screen is told other changes";
        }
        return "";
    }

private:
    Harness lean_;
    Harness full_;
};

// Whole games in single-player mode, red aiming from a table and the computer answering,
// each tick compared: shells leave through the firing tank, fly past and into both tanks,
// wreck them (the intact tank is drawn over the wreck when a bar moves afterwards), dig
// craters beside them and wrap round the edges.
TEST(TankRedraw, WholeSeededGamesMatchDrawingEveryTime) {
    const AimData aims[] = {{0, 400}, {30, 400}, {60, 700}, {-20, 300}, {45, 1000}, {80, 250}, {10, 650}, {0, 40}};
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Twins twins(seed);
        twins.Both([seed](Harness& h) {
            h.game.Form_Load();
            h.game.Pong = seed % 2;
            h.game.AutoNext = seed > 2 ? 1 : 0;
        });
        ASSERT_EQ(twins.Difference(true), "");
        int ticks = 0;
        for (const AimData& aim : aims) {
            twins.Both([&aim](Harness& h) {
                Game& g = h.game;
                if (g.StatusIs(phase::kPressSpace)) {
                    // The wreck stands until the next game: the bars still move.
                    g.scrAngle.Set(aim.Angle / 2);
                    g.scrPower.Set(aim.Power);
                }
            });
            ASSERT_EQ(twins.Difference(true), "");
            twins.Both([&aim](Harness& h) {
                Game& g = h.game;
                g.scrAngle.Set(aim.Angle);
                g.scrPower.Set(aim.Power);
                g.Fire();
            });
            while (twins.lean().tmTimer.Enabled && ticks < 20000) {
                twins.Tick();
                ++ticks;
                ASSERT_EQ(twins.Difference(ticks % 16 == 0), "") << "tick " << ticks;
            }
            ASSERT_EQ(twins.Difference(true), "");
        }
        EXPECT_NE(twins.lean().lblRedScore.Caption + twins.lean().lblBlueScore.Caption, "00")
            << "no tank was destroyed";
    }
}

struct Sweep {
    const char* name;
    std::vector<float> draws;  // the game's first four draws: where the tanks stand
    Flag noFill;
    std::int16_t redAngle = 30;
    std::int16_t blueAngle = -30;
};

class ShellsBesideAndThroughTheTanks : public ::testing::TestWithParam<Sweep> {};

// The shell is led over every pixel round each tank, one tick a pixel, in two-player mode.
// It passes through the tanks (the first ten ticks of a flight cannot hit), touches their
// bodies, barrels and tracks from every side, and lands beside them, which ends the flight
// and hands the turn over; the next shot goes on from there.
TEST_P(ShellsBesideAndThroughTheTanks, MatchDrawingEveryTime) {
    const Sweep& c = GetParam();
    Twins twins;
    twins.Both([&c](Harness& h) {
        h.random.script.assign(c.draws.begin(), c.draws.end());
        h.game.Form_Load();
        h.game.TwoPlayers = kTrue;
        h.game.BlueAim.Angle = c.blueAngle;
        h.game.scrAngle.Set(c.redAngle);
        h.game.Fire();
    });
    ASSERT_EQ(twins.Difference(true), "");
    int steps = 0;
    for (const SpritePicture* tank : {&twins.lean().TankRed, &twins.lean().TankBlue}) {
        const int left = Left(*tank);
        const int top = Top(*tank);
        for (int y = top - 16; y <= top + 8; ++y)
            for (int x = left - 12; x <= left + 28; ++x) {
                twins.Both([&](Harness& h) {
                    Game& g = h.game;
                    if (g.Flying == kFalse) g.Fire();
                    g.ShotSpeed = {(x * 15 - g.ShotX) * 5, (g.ShotY - y * 15) * 5};
                    g.TickCount = 0;
                    g.NoFill = c.noFill;
                });
                twins.Tick();
                ++steps;
                ASSERT_EQ(twins.Difference(steps % 16 == 0), "") << "shell at " << At(x, y);
            }
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(, ShellsBesideAndThroughTheTanks, ::testing::Values(
    Sweep{.name = "Apart",               .draws = {0.3f, 0.6f, 0.5f, 0.2f},              .noFill = kFalse},
    Sweep{.name = "ApartWithNoFill",     .draws = {0.3f, 0.6f, 0.5f, 0.2f},              .noFill = kTrue},
    Sweep{.name = "BarrelsUpright",      .draws = {0.3f, 0.6f, 0.5f, 0.2f},              .noFill = kFalse, .redAngle = 0,   .blueAngle = 0},
    Sweep{.name = "BarrelsLevelOutward", .draws = {0.3f, 0.6f, 0.5f, 0.2f},              .noFill = kFalse, .redAngle = -90, .blueAngle = 90},
    Sweep{.name = "BarrelsLevelInward",  .draws = {0.3f, 0.6f, 0.5f, 0.2f},              .noFill = kFalse, .redAngle = 90,  .blueAngle = -90},
    // Between whole pixels, so that every rounding of the reach is tried.
    Sweep{.name = "BetweenPixels",       .draws = {0.3017f, 0.6011f, 0.5013f, 0.2021f},  .noFill = kFalse, .redAngle = 0,   .blueAngle = 0},
    // On half pixels (red at 87.5, 301.5; blue at 581.5, 301.5): the barrels'
    // ends fall on the edge of their reach.
    Sweep{.name = "OnHalfPixelsUpright", .draws = {0.25f, 0.125f, 0.25f, 0.25f},         .noFill = kFalse, .redAngle = 0,   .blueAngle = 0},
    Sweep{.name = "OnHalfPixelsLevel",   .draws = {0.25f, 0.125f, 0.25f, 0.25f},         .noFill = kFalse, .redAngle = -90, .blueAngle = 90},
    // Red's right column next to blue's left one (303 and 319).
    Sweep{.name = "Touching",            .draws = {288.0f / 290, 0.99999f, 0.5f, 0.5f},  .noFill = kFalse},
    Sweep{.name = "TouchingWithNoFill",  .draws = {288.0f / 290, 0.99999f, 0.5f, 0.5f},  .noFill = kTrue},
    Sweep{.name = "Overlapping",         .draws = {0.99999f, 0.99999f, 0.5f, 0.5f},      .noFill = kFalse},
    Sweep{.name = "OnePixelApart",       .draws = {287.0f / 290, 0.99999f, 0.5f, 0.5f},  .noFill = kFalse},
    Sweep{.name = "BlueLowerBesideRed",  .draws = {288.0f / 290, 0.99999f, 0.5f, 0.47f}, .noFill = kFalse}),
    CaseName());
// clang-format on

class TankRedrawFixture : public ::testing::Test {
protected:
    void SetUp() override {
        twins.Both([](Harness& h) { h.game.Form_Load(); });
    }
    Twins twins;
};

// Drawing a tank can make something it never touched before part of it: a barrel turned
// onto a stray pixel. The drawing after that one erases the pixel with the tank, so it
// may not be left out.
TEST_F(TankRedrawFixture, ABarrelTurnedOntoAStrayPixelTakesItAtTheNextDrawing) {
    Game& g = twins.lean();
    const int left = Left(g.TankRed);
    const int top = Top(g.TankRed);
    // Red's barrel turned level to the left ends over the notch's sky, well clear of the
    // body: the pixel just beyond its end touches nothing before the turn.
    Harness turned;
    turned.game.Form_Load();
    turned.game.scrAngle.Set(-90);
    int endX = left;
    for (int x = left - 10; x < left; ++x)
        if (turned.game.pctField.PixelAt(x, top + 2) == kPureRed) {
            endX = x;
            break;
        }
    ASSERT_LT(endX, left) << "no barrel left of the tank";
    const int strayX = endX - 1;
    ASSERT_EQ(g.pctField.PixelAt(strayX, top + 2), kSkyCyan);

    twins.Both([&](Harness& h) { h.game.pctField.Box(strayX, top + 2, strayX, top + 2, kShellRed); });
    twins.Both([](Harness& h) { h.game.scrAngle.Set(-90); });
    ASSERT_EQ(twins.Difference(true), "");
    ASSERT_EQ(twins.full().pctField.PixelAt(strayX, top + 2), kShellRed) << "the first drawing did not reach it";
    twins.Both([](Harness& h) { h.game.TankFresh(); });
    EXPECT_EQ(twins.full().pctField.PixelAt(strayX, top + 2), kSkyCyan);
    EXPECT_EQ(twins.Difference(true), "");
}

// With NoFill a turned barrel leaves the old one standing; a drawing without it erases both.
TEST_F(TankRedrawFixture, ClearingNoFillErasesTheBarrelsItLeft) {
    twins.Both([](Harness& h) {
        h.game.NoFill = kTrue;
        h.game.scrAngle.Set(-60);
        h.game.TankFresh();
    });
    ASSERT_EQ(twins.Difference(true), "");
    twins.Both([](Harness& h) {
        h.game.NoFill = kFalse;
        h.game.TankFresh();
    });
    EXPECT_EQ(twins.Difference(true), "");
}

// Moving a tank or turning a barrel without drawing anything still redraws.
TEST(TankRedraw, MovedTanksAndTurnedBarrelsAreDrawnAgain) {
    const std::function<void(Game&)> changes[] = {
        [](Game& g) { g.TankRed.Move(g.TankRed.Left() + 3, g.TankRed.Top()); },
        [](Game& g) { g.TankRed.Move(g.TankRed.Left(), g.TankRed.Top() - 2); },
        [](Game& g) { g.TankBlue.Move(g.TankBlue.Left() - 3, g.TankBlue.Top()); },
        [](Game& g) { g.TankBlue.Move(g.TankBlue.Left(), g.TankBlue.Top() + 1); },
        [](Game& g) { g.RedAim.Angle = -10; },
        [](Game& g) { g.BlueAim.Angle = 45; },
    };
    for (const auto& change : changes) {
        Twins twins;
        twins.Both([](Harness& h) {
            h.game.Form_Load();
            h.game.TankFresh();
            h.game.pctField.TakeDirty();
            h.game.TankFresh();
        });
        ASSERT_FALSE(twins.lean().pctField.Touched()) << "the drawing was not left out";
        twins.Both([&change](Harness& h) {
            change(h.game);
            h.game.TankFresh();
        });
        EXPECT_EQ(twins.Difference(true), "");
    }
}

struct Disturbance {
    const char* name;
    std::function<void(Game&)> before;
    bool redrawn;
};

class TankRedrawLeftOut : public ::testing::TestWithParam<Disturbance> {};

// Once a drawing has changed nothing, the next one is left out, and the screen hears of
// no change, until something draws within reach of a tank.
TEST_P(TankRedrawLeftOut, UntilSomethingDrawsNearATank) {
    const Disturbance& c = GetParam();
    Twins twins;
    twins.Both([](Harness& h) {
        h.game.Form_Load();
        h.game.TankFresh();
        h.game.pctField.TakeDirty();
    });
    twins.Both([&c](Harness& h) {
        c.before(h.game);
        h.game.pctField.TakeDirty();
        h.game.TankFresh();
    });
    EXPECT_EQ(twins.lean().pctField.Touched(), c.redrawn);
    EXPECT_TRUE(twins.full().pctField.Touched());
    EXPECT_EQ(twins.Difference(true), "");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(, TankRedrawLeftOut, ::testing::Values(
    Disturbance{.name = "Nothing",            .before = [](Game&) {},                                                .redrawn = false},
    Disturbance{.name = "APixelHighInTheSky", .before = [](Game& g) { g.pctField.Box(300, 5, 300, 5, kShellRed); }, .redrawn = false},
    Disturbance{.name = "SkyLeftOfRed",       .before = [](Game& g) { g.pctField.Box(Left(g.TankRed) - 1, Top(g.TankRed) + 2,
                                                                                     Left(g.TankRed) - 1, Top(g.TankRed) + 2, kSkyCyan); },
                                                                                                                     .redrawn = true},
    Disturbance{.name = "AboveBluesBarrel",   .before = [](Game& g) { g.pctField.Box(Left(g.TankBlue) + 8, Top(g.TankBlue) - 7,
                                                                                     Left(g.TankBlue) + 8, Top(g.TankBlue) - 7, kSkyCyan); },
                                                                                                                     .redrawn = true},
    Disturbance{.name = "TheFieldCopied",     .before = [](Game& g) { g.pctField = PictureBox(g.pctField); },        .redrawn = true},
    Disturbance{.name = "TheFieldCleared",    .before = [](Game& g) { g.pctField.SetBackColor(kSkyCyan); },          .redrawn = true}),
    CaseName());
// clang-format on

}  // namespace
}  // namespace dunivo::test
