// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "case_name.h"
#include "harness.h"

namespace dunivo::test {
namespace {

// Follows an aim from the two scroll bars into the red and blue records, the labels and the field,
// at start-up, at a change of turn and during a flight. The game tests load the form first,
// because that gives the bars and both records their starting values. ChangeLog hooks into the
// bars' handlers, so it records only changes made after its construction, and the tests build it
// just before the step they examine. The last test exercises a ScrollBar by itself, since the
// others rely on when it runs its handler.
std::string Aim(const AimData& aim) { return std::to_string(aim.Angle) + "," + std::to_string(aim.Power); }

// Wraps both bars' change handlers and notes, after each one has run, which bar changed
// and what the two records held then. That shows the records between two assignments.
class ChangeLog {
public:
    explicit ChangeLog(Game& game) : game_(game) {
        wrap(game.scrAngle, "angle");
        wrap(game.scrPower, "power");
    }
    std::vector<std::string> events;

private:
    void wrap(ScrollBar& bar, const std::string& name) {
        // The capture copies the current handler before the assignment replaces it, so inner()
        // still runs the game's own code. The new handler keeps `this` and is never taken off
        // again, so the log must outlive the last bar change.
        bar.Change = [this, name, inner = bar.Change] {
            inner();
            events.push_back(name + " red=" + Aim(game_.RedAim) + " blue=" + Aim(game_.BlueAim));
        };
    }
    Game& game_;
};

TEST(Turn, StartUpStoresTheAngleWithTheLayoutPowerFirst) {
    Harness h;
    ChangeLog log(h.game);
    h.game.Form_Load();

    // The bars start at 0 and 520: the angle's change stores the old power for a moment.
    EXPECT_EQ(log.events, (std::vector<std::string>{"angle red=30,520 blue=0,0", "power red=30,400 blue=0,0"}));
    EXPECT_EQ(Aim(h.game.RedAim), "30,400");
    // Both events still showed blue at 0,0, so its record is filled after the last bar change.
    EXPECT_EQ(Aim(h.game.BlueAim), "-30,400");
    EXPECT_EQ(h.game.lblAng.Caption, "60");
    EXPECT_EQ(h.game.lblPow.Caption, "400");
}

struct HandOver {
    const char* name;
    Flag red;  // the side the turn goes to, from the other
    AimData aim;
    std::vector<std::string> events;
    bool drawn;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const HandOver& c, std::ostream* os) { *os << c.name; }

class TurnHandOver : public ::testing::TestWithParam<HandOver> {};

TEST_P(TurnHandOver, TheSideGetsItsOwnAimAndTheOtherKeepsIts) {
    const HandOver& c = GetParam();
    const bool red = c.red == kTrue;
    Harness h;
    h.game.Form_Load();
    ASSERT_EQ(Aim(h.game.RedAim), "30,400");
    // The bars show the other side's aim, the fresh one of its game.
    if (red) h.game.SetupTurn(kFalse);
    ASSERT_EQ(Aim(h.game.BlueAim), "-30,400");
    AimData& own = red ? h.game.RedAim : h.game.BlueAim;
    const AimData& other = red ? h.game.BlueAim : h.game.RedAim;
    const AimData otherBefore = other;
    own = c.aim;
    ChangeLog log(h.game);
    h.game.pctField.TakeDirty();

    h.game.SetupTurn(c.red);

    EXPECT_EQ(log.events, c.events);
    EXPECT_EQ(h.game.pctField.TakeDirty().empty(), !c.drawn);
    EXPECT_EQ(h.game.IsRedTurn, c.red);
    EXPECT_EQ(h.game.lblStat.Caption, red ? "Hraje červený tank" : "Hraje modrý tank");
    EXPECT_EQ(h.game.lblStat.ForeColor, red ? kPureRed : kPureBlue);
    EXPECT_EQ(h.game.scrAngle.Value(), c.aim.Angle);
    EXPECT_EQ(h.game.scrPower.Value(), c.aim.Power);
    EXPECT_EQ(h.game.lblAng.Caption, std::to_string(90 - std::abs(c.aim.Angle)));
    EXPECT_EQ(h.game.lblPow.Caption, std::to_string(c.aim.Power));
    EXPECT_EQ(own, c.aim);
    EXPECT_EQ(other, otherBefore);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(, TurnHandOver, ::testing::Values(
    // The angle bar's change stores the side's angle with the other side's power; the power bar then corrects it.
    HandOver{.name = "BothBarsChangeForBlue",      .red = kFalse, .aim = {-45, 700}, .events = {"angle red=30,400 blue=-45,400", "power red=30,400 blue=-45,700"}, .drawn = true},
    HandOver{.name = "OnlyTheAngleChangesForBlue", .red = kFalse, .aim = {-45, 400}, .events = {"angle red=30,400 blue=-45,400"},                                  .drawn = true},
    // Bars already showing the side's aim: no change event, nothing stored, nothing drawn.
    HandOver{.name = "NothingChangesForBlue",      .red = kFalse, .aim = {30, 400},  .events = {},                                                                 .drawn = false},
    HandOver{.name = "BothBarsChangeForRed",       .red = kTrue,  .aim = {45, 700},  .events = {"angle red=45,400 blue=-30,400", "power red=45,700 blue=-30,400"}, .drawn = true},
    HandOver{.name = "OnlyTheAngleChangesForRed",  .red = kTrue,  .aim = {45, 400},  .events = {"angle red=45,400 blue=-30,400"},                                  .drawn = true},
    HandOver{.name = "NothingChangesForRed",       .red = kTrue,  .aim = {-30, 400}, .events = {},                                                                 .drawn = false}),
    CaseName());
// clang-format on

TEST(Turn, AngleLabelShowsTheElevation) {
    struct Case {
        int angle;
        const char* label;
    };
    Harness h;
    h.game.Form_Load();
    for (const Case& c : {Case{30, "60"}, Case{-30, "60"}, Case{0, "90"}, Case{90, "0"}, Case{-90, "0"}}) {
        SCOPED_TRACE(c.angle);
        // 45 is none of the cases, so the next Set is a real change. Without it, the first case
        // would set 30 on a bar already at 30 and run no handler.
        ASSERT_TRUE(h.game.scrAngle.Set(45));
        ASSERT_TRUE(h.game.scrAngle.Set(c.angle));
        EXPECT_EQ(h.game.lblAng.Caption, c.label);
        EXPECT_EQ(h.game.RedAim.Angle, c.angle);
    }
}

TEST(Turn, BarsMovedDuringAFlightStoreNothingAndReturnAtTheNextTick) {
    struct Side {
        const char* name;
        Flag red;
        AimData Game::*aim;
        int angle;  // the side's fresh aim
    };
    for (const Side& side : {Side{.name = "red", .red = kTrue, .aim = &Game::RedAim, .angle = 30},
                             Side{.name = "blue", .red = kFalse, .aim = &Game::BlueAim, .angle = -30}}) {
        SCOPED_TRACE(side.name);
        Harness h;
        h.game.Form_Load();
        h.game.TwoPlayers = kTrue;
        h.game.SetupTurn(side.red);
        h.game.Fire();
        ASSERT_EQ(h.game.Flying, kTrue);
        h.game.pctField.TakeDirty();
        const AimData fresh{static_cast<std::int16_t>(side.angle), 400};

        EXPECT_TRUE(h.game.scrAngle.Set(-10));
        EXPECT_TRUE(h.game.scrPower.Set(900));
        EXPECT_EQ(h.game.lblAng.Caption, "80");
        EXPECT_EQ(h.game.lblPow.Caption, "900");
        EXPECT_EQ(h.game.*side.aim, fresh);
        EXPECT_TRUE(h.game.pctField.TakeDirty().empty());

        // The first tick is far from anything the shell could hit.
        ASSERT_EQ(h.runTimer(1), 1);
        ASSERT_EQ(h.game.Flying, kTrue);
        EXPECT_EQ(h.game.scrAngle.Value(), side.angle);
        EXPECT_EQ(h.game.scrPower.Value(), 400);
        EXPECT_EQ(h.game.lblAng.Caption, "60");
        EXPECT_EQ(h.game.lblPow.Caption, "400");
        EXPECT_EQ(h.game.*side.aim, fresh);
    }
}

TEST(ScrollBar, SetRunsTheHandlerOnlyForANewValueInRange) {
    ScrollBar bar{40, 1000, 1, 50, 400};
    std::vector<int> seen;
    bar.Change = [&] { seen.push_back(bar.Value()); };

    // True means the value is in range, not that it changed: 400 is already set, so the handler
    // stays silent.
    EXPECT_TRUE(bar.Set(400));
    EXPECT_FALSE(bar.Set(39));
    EXPECT_FALSE(bar.Set(1001));
    EXPECT_EQ(bar.Value(), 400);
    EXPECT_TRUE(bar.Set(40));
    EXPECT_TRUE(bar.Set(1000));
    // Both limits are accepted, and the refused 39 and 1001 leave no trace.
    EXPECT_EQ(seen, (std::vector<int>{40, 1000}));
}

}  // namespace
}  // namespace dunivo::test
