// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "case_name.h"
#include "commands/setup_dialog.h"

namespace dunivo::test {
namespace {

// Drives the settings dialog through its event handlers and checks what its controls show and what
// it writes back. The parameterised suite loads a new dialog for each stored combination, while
// the fixture suite starts each test from a dialog already loaded with speed 10 and both boxes
// clear. The dialog works on a GameStuff object that the test owns, so reading that object after
// closing shows whether the values were stored.
GameStuff Settings(std::uint8_t speed, std::uint8_t pong, std::uint8_t autoNext) {
    GameStuff settings;
    settings.Speed = speed;
    settings.Pong = pong;
    settings.AutoNext = autoNext;
    return settings;
}

struct LoadCase {
    const char* name;
    std::uint8_t speed, pong, autoNext;
    int bar;  // what the bar can show of the stored speed
};

class SetupDialogLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(SetupDialogLoad, ShowsTheSettings) {
    const LoadCase& c = GetParam();
    GameStuff settings = Settings(c.speed, c.pong, c.autoNext);
    SetupDialog dialog(settings);
    dialog.Form_Load();
    EXPECT_EQ(dialog.scrSpeed.Value(), c.bar);
    // The label shows the bar's value even when loading does not change it.
    EXPECT_EQ(dialog.lblScroll.Caption, std::to_string(c.bar));
    // The preview runs at the bar's value, not the stored one: a stored speed of 200 leaves both
    // at 5.
    EXPECT_EQ(dialog.Timer.Interval, c.bar);
    EXPECT_TRUE(dialog.Timer.Enabled);
    EXPECT_EQ(dialog.chkFire.Value, c.pong);
    EXPECT_EQ(dialog.chkNext.Value, c.autoNext);
    EXPECT_EQ(dialog.Image1Left, -8);
    EXPECT_FALSE(dialog.Closed());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(, SetupDialogLoad, ::testing::Values(
    LoadCase{.name = "Defaults",               .speed = 10,  .pong = 0, .autoNext = 0, .bar = 10},
    LoadCase{.name = "TheBarsOwnInitialValue", .speed = 5,   .pong = 1, .autoNext = 1, .bar = 5},
    LoadCase{.name = "FastestWithNext",        .speed = 1,   .pong = 0, .autoNext = 1, .bar = 1},
    LoadCase{.name = "SlowestWithPong",        .speed = 150, .pong = 1, .autoNext = 0, .bar = 150},
    // Beyond the bar: it stays where it was, and says so.
    LoadCase{.name = "ZeroBelowTheBar",        .speed = 0,   .pong = 0, .autoNext = 0, .bar = 5},
    LoadCase{.name = "TwoHundredAboveTheBar",  .speed = 200, .pong = 0, .autoNext = 0, .bar = 5}),
    CaseName());
// clang-format on

class SetupDialogOpen : public ::testing::Test {
protected:
    void SetUp() override { dialog.Form_Load(); }

    // Must stay declared before the dialog: members are initialised in declaration order, and the
    // dialog is constructed from this object.
    GameStuff settings = Settings(10, 0, 0);
    SetupDialog dialog{settings};
};

TEST_F(SetupDialogOpen, BarChangeShowsTheNewSpeed) {
    // Nothing else is called before the checks, so Set itself has to bring the label and the timer
    // up to date.
    ASSERT_TRUE(dialog.scrSpeed.Set(42));
    EXPECT_EQ(dialog.lblScroll.Caption, "42");
    EXPECT_EQ(dialog.Timer.Interval, 42);
}

TEST_F(SetupDialogOpen, DraggingFollowsTheThumbWhileTheValueStays) {
    for (int position : {11, 37, 150, 1}) {
        dialog.scrSpeed_Scroll(position);
        EXPECT_EQ(dialog.lblScroll.Caption, std::to_string(position));
        EXPECT_EQ(dialog.Timer.Interval, position);
    }
    // Dragging is only a preview: after the last position, 1, the bar still holds the loaded 10.
    EXPECT_EQ(dialog.scrSpeed.Value(), 10);
}

TEST_F(SetupDialogOpen, BallCrossesTheTrackOnePixelATickAndReentersAtTheLeft) {
    // From -8 it takes 245 ticks to reach the track's right end, 237.
    for (int tick = 1; tick <= 245; ++tick) {
        dialog.Timer_Timer();
        // ASSERT ends the test at the first wrong position, where EXPECT could report the same
        // slip up to 245 times.
        ASSERT_EQ(dialog.Image1Left, -8 + tick);
    }
    // Tick 246 finds the ball at 237 and puts it at -9, one pixel left of where loading placed it;
    // tick 247 then moves it on to -8.
    dialog.Timer_Timer();
    EXPECT_EQ(dialog.Image1Left, -9);
    dialog.Timer_Timer();
    EXPECT_EQ(dialog.Image1Left, -8);
}

TEST_F(SetupDialogOpen, OkStoresAllThreeValues) {
    dialog.scrSpeed.Set(77);
    dialog.chkFire.Value = 1;
    dialog.chkNext.Value = 1;
    dialog.Command2_Click();
    EXPECT_TRUE(dialog.Closed());
    EXPECT_EQ(settings.Speed, 77);
    EXPECT_EQ(settings.Pong, 1);
    EXPECT_EQ(settings.AutoNext, 1);
}

TEST_F(SetupDialogOpen, StornoAfterChangingEverythingKeepsTheValues) {
    dialog.scrSpeed.Set(77);
    // Leaves the label and the bar apart, at 90 and 77, so neither a dragged nor a set speed may
    // reach the settings.
    dialog.scrSpeed_Scroll(90);
    dialog.chkFire.Value = 1;
    dialog.chkNext.Value = 1;
    dialog.Command1_Click();
    EXPECT_TRUE(dialog.Closed());
    EXPECT_EQ(settings.Speed, 10);
    EXPECT_EQ(settings.Pong, 0);
    EXPECT_EQ(settings.AutoNext, 0);
}

}  // namespace
}  // namespace dunivo::test
