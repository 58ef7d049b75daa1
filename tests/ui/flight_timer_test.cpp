// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QMetaObject>
#include <string>
#include <vector>

#include "harness.h"
#include "main_window.h"

namespace dunivo::test {
namespace {

// The real window on the game's fake services: its flight timer keeps its schedule on the
// fake clock, and a test fires the timer's timeouts by hand at the moments it chooses.
class WindowFlight : public ::testing::Test {
protected:
    // Opens the window with the flight timer at `speed` ms and fires a shell straight up,
    // which flies some eighty ticks before it falls back.
    void fireAtSpeed(const char* speed) {
        h.settings.values["Settings/Speed"] = speed;
        window.start();
        window.enter([this] {
            h.game.scrAngle.Set(0);
            h.game.Fire();
        });
        ASSERT_TRUE(window.flightTimer().isActive());
        launched = h.clock.now;
    }

    // One timeout of the window's flight timer, `ms` after the launch; returns the ticks it ran.
    int timeoutAt(double ms) {
        h.clock.now = launched + ms / 1000;
        const int before = h.game.TickCount;
        QMetaObject::invokeMethod(&window.flightTimer(), "timeout");
        return h.game.TickCount - before;
    }

    Harness h;
    ui::MainWindow window{h.game, h.clock};
    double launched = 0;
};

enum class Do { Timeout, Pause, SpeedOne };

struct Step {
    Do what;
    double atMs;  // since the launch
    int ticks;    // that a timeout runs
};

struct CatchUpCase {
    const char* name;
    const char* speed;
    std::vector<Step> steps;
};

class CatchUp : public WindowFlight, public ::testing::WithParamInterface<CatchUpCase> {};

TEST_P(CatchUp, TicksKeepThePaceOfTheSpeedSetting) {
    const CatchUpCase& c = GetParam();
    fireAtSpeed(c.speed);
    h.dialogs.script = [](SetupDialog& dialog) {
        dialog.scrSpeed.Set(1);
        dialog.Command2_Click();
    };
    for (const Step& step : c.steps) {
        SCOPED_TRACE(step.atMs);
        switch (step.what) {
        case Do::Timeout: EXPECT_EQ(timeoutAt(step.atMs), step.ticks); break;
        case Do::Pause:
            h.clock.now = launched + step.atMs / 1000;
            window.enter([this] { h.game.mnuPause_Click(); });
            break;
        case Do::SpeedOne:
            h.clock.now = launched + step.atMs / 1000;
            window.enter([this] { h.game.mnuSetup_Click(); });
            ASSERT_EQ(window.flightTimer().interval(), 1);
            break;
        }
    }
    EXPECT_EQ(h.game.Flying, kTrue);
}

constexpr Do T = Do::Timeout;

INSTANTIATE_TEST_SUITE_P(
    , CatchUp,
    ::testing::Values(
        // The window runs the ticks due on the game's clock; how many is the schedule's to say.
        CatchUpCase{"LateTicksCaughtUp", "10", {{T, 0, 1}, {T, 30, 3}, {T, 40, 1}}},
        // Paused time is no backlog.
        CatchUpCase{"AfterAPause",
                    "10",
                    {{T, 0, 1}, {T, 10, 1}, {Do::Pause, 15, 0}, {Do::Pause, 5000, 0}, {T, 5010, 1}, {T, 5020, 1}}},
        // A new speed starts a new schedule, whatever the old one had run.
        CatchUpCase{"AfterANewSpeed",
                    "10",
                    {{T, 0, 1}, {T, 10, 1}, {Do::SpeedOne, 15, 0}, {T, 16, 1}, {T, 17, 1}, {T, 19, 2}}}),
    [](const ::testing::TestParamInfo<CatchUpCase>& info) { return std::string(info.param.name); });

TEST_F(WindowFlight, TheTickThatEndsTheFlightStopsTheTimer) {
    fireAtSpeed("10");
    for (int n = 0; n < 200 && h.game.tmTimer.Enabled; ++n) timeoutAt(10.0 * n);
    ASSERT_FALSE(h.game.tmTimer.Enabled) << "the shell is still in the air";
    EXPECT_FALSE(window.flightTimer().isActive());
}

// Red fires at the aim the game starts with; its shell lands clear of both tanks, and the
// computer fires back after its wait inside the tick that landed red's.
struct RedFires {
    RedFires() {
        h.settings.values["Settings/Speed"] = "10";
        window.start();
        window.enter([this] { h.game.Fire(); });
    }
    // One timeout of the flight timer, `ms` after the last.
    void timeoutAfter(double ms) {
        h.clock.now += ms / 1000;
        QMetaObject::invokeMethod(&window.flightTimer(), "timeout");
    }
    Harness h;
    ui::MainWindow window{h.game, h.clock};
};

TEST(NextShell, ALateTimeoutThatEndsTheFlightRunsNoTickOfTheNextShell) {
    // A twin of the game learns how many ticks red's flight takes.
    int redTicks = 0;
    for (RedFires twin; twin.h.game.IsRedTurn == kTrue && redTicks < 1000; ++redTicks) twin.timeoutAfter(10);

    RedFires game;
    for (int n = 1; n < redTicks; ++n) game.timeoutAfter(10);
    // Four ticks due: the first lands red's shell, and the computer fires inside it.
    game.timeoutAfter(40);
    ASSERT_EQ(game.h.game.IsRedTurn, kFalse);
    ASSERT_EQ(game.h.game.Flying, kTrue);
    EXPECT_EQ(game.h.game.JustFired, kTrue) << "blue's shell ticked inside red's timeout";
    // Blue's shell keeps a schedule of its own: one tick a timeout on time.
    game.timeoutAfter(10);
    EXPECT_EQ(game.h.game.TickCount, 1);
    game.timeoutAfter(10);
    EXPECT_EQ(game.h.game.TickCount, 2);
}

}  // namespace
}  // namespace dunivo::test
