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
        CatchUpCase{"OnTime", "10", {{T, 0, 1}, {T, 10, 1}, {T, 20, 1}, {T, 30, 1}}},
        // A timeout that comes early still ticks once, and the schedule goes on.
        CatchUpCase{"Early", "10", {{T, 0, 1}, {T, 4, 1}, {T, 10, 1}, {T, 20, 1}}},
        // Due ticks count from the moment they are due.
        CatchUpCase{"LateTicksCaughtUp", "10", {{T, 0, 1}, {T, 30, 3}, {T, 40, 1}}},
        // A timer that fires slow still gives one tick an interval on average.
        CatchUpCase{"SlowTimeouts", "10", {{T, 0, 1}, {T, 15, 1}, {T, 30, 2}, {T, 45, 1}, {T, 60, 2}}},
        // Four at most, and a backlog beyond that is dropped, not worked off.
        CatchUpCase{"LongStallDropsTheBacklog", "10", {{T, 0, 1}, {T, 100, 4}, {T, 110, 1}, {T, 120, 1}}},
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

}  // namespace
}  // namespace dunivo::test
