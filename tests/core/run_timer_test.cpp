// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <optional>

#include "harness.h"

namespace dunivo::test {
namespace {

// A two-player game with red's shell fired straight up at Speed 10: it flies some eighty
// ticks before it falls back onto red.
struct StraightUp : ::testing::Test {
    StraightUp() {
        h.settings.values["Settings/Speed"] = "10";
        h.game.Enter([this] {
            h.game.Form_Load();
            h.game.mnuMulti_Click();
            h.game.scrAngle.Set(0);
            h.game.Fire();
        });
        launched = h.clock.now;
    }
    // Wakes the game `ms` after the launch; returns the ticks it ran and keeps what it said.
    int wakeAt(double ms) {
        h.clock.now = launched + ms / 1000;
        const int before = h.game.TickCount;
        due = h.wake();
        return h.game.TickCount - before;
    }
    double dueMs() const { return due ? (*due - launched) * 1000 : -1; }

    Harness h;
    double launched = 0;
    std::optional<double> due;
};

TEST_F(StraightUp, TheFirstTickIsAnIntervalAfterTheShotAndLateOnesAreCaughtUp) {
    EXPECT_EQ(wakeAt(0), 0);
    EXPECT_NEAR(dueMs(), 10, 1e-6);
    EXPECT_EQ(wakeAt(9), 0);
    EXPECT_EQ(wakeAt(10), 1);
    EXPECT_NEAR(dueMs(), 20, 1e-6);
    // One wake a frame: the ticks due by it run together, in order.
    EXPECT_EQ(wakeAt(46), 3);
    EXPECT_NEAR(dueMs(), 50, 1e-6);
}

TEST_F(StraightUp, ATimerSwitchedOffNeverTicksAndItsTimeIsNoBacklog) {
    wakeAt(0);
    EXPECT_EQ(wakeAt(20), 2);
    h.game.Enter([this] { h.game.mnuPause_Click(); });
    EXPECT_EQ(wakeAt(25), 0);
    EXPECT_FALSE(due) << "a paused flight asks for no wake-up";
    EXPECT_EQ(wakeAt(5000), 0);
    h.game.Enter([this] { h.game.mnuPause_Click(); });
    EXPECT_EQ(wakeAt(5000), 0);
    EXPECT_NEAR(dueMs(), 5010, 1e-6);
    EXPECT_EQ(wakeAt(5020), 2);
    EXPECT_EQ(h.game.TickCount, 4);
}

TEST_F(StraightUp, TheSettingsDialogFreezesTheFlightWhileItIsOpen) {
    wakeAt(0);
    EXPECT_EQ(wakeAt(20), 2);
    // Storno after a tenth of a second: no tick inside, and none of that time is flown after.
    h.dialogs.script = [this](SetupDialog& dialog) {
        EXPECT_FALSE(h.wake()) << "the dialog's time asks for no wake-up";
        h.clock.now += 0.1;
        EXPECT_FALSE(h.wake());
        dialog.Command1_Click();
    };
    h.game.Enter([this] { h.game.mnuSetup_Click(); });
    EXPECT_EQ(h.game.TickCount, 2);
    EXPECT_EQ(wakeAt(120), 0);
    EXPECT_EQ(wakeAt(130), 1);
    // A new speed is a new schedule, counted from the dialog's close.
    h.dialogs.script = [](SetupDialog& dialog) {
        dialog.scrSpeed.Set(1);
        dialog.Command2_Click();
    };
    h.game.Enter([this] { h.game.mnuSetup_Click(); });
    EXPECT_EQ(wakeAt(131), 0);
    EXPECT_EQ(wakeAt(147.7), 16);
}

TEST_F(StraightUp, NoTickRunsInsideAWaitOfATick) {
    // Red's shell falls back onto red: the explosion's wait is inside the tick that hit.
    std::optional<int> ticksSeenInside;
    h.pump.duringNextWait([this, &ticksSeenInside] {
        const int before = h.game.TickCount;
        h.clock.now += 1;
        EXPECT_FALSE(h.wake());
        ticksSeenInside = h.game.TickCount - before;
    });
    h.runTimer();
    ASSERT_EQ(h.game.lblStat.Caption, "Stiskněte mezerník");
    ASSERT_TRUE(ticksSeenInside);
    EXPECT_EQ(*ticksSeenInside, 0);
    EXPECT_FALSE(h.wake()) << "a landed flight asks for no wake-up";
}

TEST(RunTimer, AShellFiredInsideTheTickThatEndedTheFlightKeepsAScheduleOfItsOwn) {
    // Red fires at the aim the game starts with; its shell lands clear of both tanks, and the
    // computer fires back after its wait inside the tick that landed red's.
    Harness h;
    h.settings.values["Settings/Speed"] = "10";
    h.game.Enter([&] {
        h.game.Form_Load();
        h.game.Fire();
    });
    h.wake();
    // A twin learns how many ticks red's flight takes.
    Harness twin;
    twin.settings.values["Settings/Speed"] = "10";
    twin.game.Enter([&] {
        twin.game.Form_Load();
        twin.game.Fire();
    });
    int redTicks = 0;
    while (twin.game.IsRedTurn == kTrue && redTicks < 1000) redTicks += twin.runTimer(1);

    const double launched = h.clock.now;
    for (int n = 1; n < redTicks; ++n) {
        h.clock.now = launched + n * 0.010;
        h.wake();
    }
    ASSERT_EQ(h.game.IsRedTurn, kTrue);
    // Four ticks due: the first lands red's shell, and the computer fires inside it.
    h.clock.now = launched + (redTicks + 3) * 0.010;
    const std::optional<double> due = h.wake();
    ASSERT_EQ(h.game.IsRedTurn, kFalse);
    ASSERT_EQ(h.game.Flying, kTrue);
    EXPECT_EQ(h.game.JustFired, kTrue) << "blue's shell ticked inside red's wake";
    // Blue's first tick is an interval after the computer fired, at the end of its wait.
    ASSERT_TRUE(due);
    EXPECT_NEAR(*due - h.clock.now, 0.010, 1e-9);
    h.clock.now = *due;
    h.wake();
    EXPECT_EQ(h.game.TickCount, 1);
}

}  // namespace
}  // namespace dunivo::test
