// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "case_name.h"
#include "harness.h"

namespace dunivo::test {
namespace {

using Command = void (Game::*)();

// Fires the current side's shell and puts it where its next tick hits `tank`: in the
// tank's top rows, clear of the ground, long after it left the barrel.
void HitTank(Harness& h, const SpritePicture& tank) {
    Game& g = h.game;
    // The shot comes first because the lines after it overwrite the position, speed and tick count
    // of the shell it put in flight. Shot and tick are separate entries into the game, so no
    // handler is still open when the tick begins.
    g.Enter([&] { g.Fire(); });
    const double x = CInt(tank.Left()) + 8;
    const double y = CInt(tank.Top()) + 1.5;
    g.JustFired = kFalse;
    g.TickCount = 20;
    g.ShotSpeed = {0, -50};  // falling: the tick moves it 10 twips down
    // Positions are in twips, 15 to a pixel. For a tank whose top is at 284, y is 285.5 pixels or
    // 4282.5 twips; the shell starts at 4272.5 and the single tick of 10 twips brings it exactly
    // there.
    g.ShotX = x * 15;
    g.ShotY = y * 15 - 10;
    g.Enter([&] { g.tmTimer_Timer(); });
}

// The phases in which another handler is still at work when a command arrives.
enum class Busy { Flight, Explosion, ComputerPause, Patience };

// The text becomes part of a parameterized test's name, so it has to be unique within the enum and
// hold nothing but letters, digits and underscores. A new phase needs a case here, in StatusDuring
// and in RunInside.
const char* Name(Busy busy) {
    switch (busy) {
    case Busy::Flight: return "Flight";
    case Busy::Explosion: return "Explosion";
    case Busy::ComputerPause: return "ComputerPause";
    case Busy::Patience: return "Patience";
    }
    return "Unknown";
}

// Gives the status text that proves a phase was really reached. Flight and Explosion share the
// default branch, because the status still reports the shot while the explosion's wait is running.
std::string_view StatusDuring(Busy busy) {
    switch (busy) {
    case Busy::ComputerPause: return phase::kBluePlays;
    case Busy::Patience: return phase::kPatience;
    default: return phase::kFired;
    }
}

// Brings a loaded single-player game into `busy` and runs `action` there: inside the
// wait that the phase is made of, or between two ticks of a flight.
void RunInside(Harness& h, Busy busy, const std::function<void()>& action) {
    Game& g = h.game;
    switch (busy) {
    case Busy::Flight:
        // The entry that fires has returned before the action runs, so here no handler is waiting:
        // what makes the game busy is the shell in flight.
        g.Enter([&] { g.Fire(); });
        action();
        break;
    case Busy::Explosion:
        // The action has to be registered before the hit, because the wait it runs in happens
        // inside HitTank. Registered afterwards, it would miss the explosion.
        h.pump.duringNextWait(action);
        HitTank(h, g.TankBlue);
        break;
    case Busy::ComputerPause:
        h.pump.duringNextWait(action);
        // Both calls share one entry, so the computer's wait, and the action inside it, run while
        // that entry is still open. A command issued by the action is therefore a nested entry.
        g.Enter([&] {
            g.SetupTurn(kFalse);
            g.ComputerTurn();
        });
        break;
    case Busy::Patience:
        // After the two-second explosion, inside the one-second pause that follows it.
        g.AutoNext = 1;
        // The explosion fills seconds 0 to 2 and the pause seconds 2 to 3, so 2.5 falls in the
        // middle of the pause. The time is fixed before the hit, while the clock still shows the
        // start; duringNextWait would catch the explosion's wait instead.
        h.pump.at(h.clock.now + 2.5, action);
        HitTank(h, g.TankRed);
        break;
    }
}

using Snapshot = std::tuple<std::string, std::string, Flag, std::string, std::string, double, double>;

// Copies the texts and positions into a tuple, so a later snapshot can be compared with this one
// by value, whatever the game has done to its labels in between.
Snapshot Snap(const Game& g) {
    return {g.lblStat.Caption,      g.Caption,        g.TwoPlayers,     g.lblRedScore.Caption,
            g.lblBlueScore.Caption, g.TankRed.Left(), g.TankBlue.Left()};
}

class ModeCommandWhileBusy : public ::testing::TestWithParam<std::tuple<Busy, Command>> {};

// Four phases and two commands give eight tests. Each one issues the command inside the phase and
// compares the game just before it with the game just after it.
TEST_P(ModeCommandWhileBusy, IsRefused) {
    // Plain variables, not a structured binding: Clang 14 lets no lambda capture one.
    const Busy busy = std::get<0>(GetParam());
    const Command command = std::get<1>(GetParam());
    Harness h;
    Game& g = h.game;
    g.Form_Load();
    // Scores other than zero make a wrongly accepted command visible, since a new game sets both
    // back to "0".
    g.lblRedScore.Caption = "3";
    g.lblBlueScore.Caption = "4";
    // The expectations sit inside a callback. If the phase never came, none of them would run and
    // the test would pass without checking anything; this flag rules that out.
    bool ran = false;
    RunInside(h, busy, [&] {
        ran = true;
        EXPECT_EQ(g.lblStat.Caption, StatusDuring(busy));
        const Snapshot before = Snap(g);
        // Counted right before the command, so random numbers drawn earlier by loading or by the
        // phase itself don't matter.
        const int draws = h.random.draws;
        g.Enter([&] { (g.*command)(); });
        EXPECT_EQ(Snap(g), before);
        EXPECT_EQ(h.random.draws, draws) << "no new landscape";
    });
    EXPECT_TRUE(ran);
}

INSTANTIATE_TEST_SUITE_P(, ModeCommandWhileBusy,
                         ::testing::Combine(::testing::Values(Busy::Flight, Busy::Explosion, Busy::ComputerPause,
                                                              Busy::Patience),
                                            ::testing::Values(&Game::mnuSingle_Click, &Game::mnuMulti_Click)),
                         [](const auto& info) {
                             // The left operand has to be a std::string, because two C strings
                             // can't be joined with +. Names come out as, for example, Flight_F2
                             // or Patience_F3.
                             return std::string(Name(std::get<0>(info.param))) +
                                    (std::get<1>(info.param) == &Game::mnuSingle_Click ? "_F2" : "_F3");
                         });

// Where a mode command is allowed: it always starts a new game with red to play, whoever
// would have played next, and clears the scores.
enum class Idle { RedToPlay, HumanBlueToPlay, AfterDestruction, AfterDestructionTwoPlayers };

const char* Name(Idle idle) {
    switch (idle) {
    case Idle::RedToPlay: return "RedToPlay";
    case Idle::HumanBlueToPlay: return "HumanBlueToPlay";
    case Idle::AfterDestruction: return "AfterDestruction";
    case Idle::AfterDestructionTwoPlayers: return "AfterDestructionTwoPlayers";
    }
    return "Unknown";
}

class ModeCommandWhenIdle : public ::testing::TestWithParam<std::tuple<Idle, bool>> {};

// Brings the game into one of the idle states, issues one of the two mode commands and expects the
// same fresh start each time, apart from the number of players.
TEST_P(ModeCommandWhenIdle, StartsANewGameWithRedAndClearedScores) {
    const Idle idle = std::get<0>(GetParam());
    const bool twoPlayers = std::get<1>(GetParam());
    Harness h;
    Game& g = h.game;
    g.Form_Load();
    // Two of the states need two players beforehand. Without that, the turn given to blue below
    // would be the computer's and not a human's.
    if (idle == Idle::HumanBlueToPlay || idle == Idle::AfterDestructionTwoPlayers) g.mnuMulti_Click();
    if (idle == Idle::HumanBlueToPlay) g.Enter([&] { g.SetupTurn(kFalse); });
    if (idle == Idle::AfterDestruction || idle == Idle::AfterDestructionTwoPlayers) {
        // With nothing stored, loading leaves AutoNext at 0, so after the explosion the game stops
        // and waits for Space. The two assertions confirm that state and that red's start below is
        // not simply what Space would have given.
        HitTank(h, g.TankBlue);
        ASSERT_EQ(g.lblStat.Caption, phase::kPressSpace);
        ASSERT_EQ(g.LastLoser, kFalse) << "Space would give blue the first turn";
    }
    // Set after the preparation, which may itself have changed the scores, so that both are
    // certainly not "0" when the command arrives.
    g.lblRedScore.Caption = "3";
    g.lblBlueScore.Caption = "4";
    // Read this late because loading and an earlier mode command draw random numbers too; only
    // draws made by the command under test should count.
    const int draws = h.random.draws;

    g.Enter([&] { twoPlayers ? g.mnuMulti_Click() : g.mnuSingle_Click(); });

    EXPECT_EQ(g.TwoPlayers, twoPlayers ? kTrue : kFalse);
    EXPECT_EQ(g.Caption, twoPlayers ? "Dunivo - Dva hráči" : "Dunivo - Jeden hráč");
    EXPECT_EQ(g.lblRedScore.Caption, "0");
    EXPECT_EQ(g.lblBlueScore.Caption, "0");
    EXPECT_EQ(g.lblStat.Caption, phase::kRedPlays);
    EXPECT_EQ(g.IsRedTurn, kTrue);
    EXPECT_EQ(g.Flying, kFalse);
    EXPECT_GT(h.random.draws, draws) << "a new landscape";
}

INSTANTIATE_TEST_SUITE_P(, ModeCommandWhenIdle,
                         ::testing::Combine(::testing::Values(Idle::RedToPlay, Idle::HumanBlueToPlay,
                                                              Idle::AfterDestruction, Idle::AfterDestructionTwoPlayers),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(Name(std::get<0>(info.param))) +
                                    (std::get<1>(info.param) ? "_F3" : "_F2");
                         });

// Pausing toggles a flight. With no shell in the air there is nothing to toggle, and the timer
// must not be switched on by it.
TEST(PauseCommand, DoesNothingWithoutAShell) {
    Harness h;
    h.game.Form_Load();
    h.game.Enter([&] { h.game.mnuPause_Click(); });
    EXPECT_FALSE(h.game.tmTimer.Enabled);
}

TEST(PauseCommand, TwiceStopsTheShellAndGoesOnFromWhereItWas) {
    Harness h;
    Game& g = h.game;
    g.Form_Load();
    g.Enter([&] { g.Fire(); });
    // Three ticks take the shell away from the barrel, so the position saved next belongs to a
    // flight well under way.
    ASSERT_EQ(h.runTimer(3), 3);
    const double x = g.ShotX;
    const double y = g.ShotY;
    const Vector speed = g.ShotSpeed;

    g.Enter([&] { g.mnuPause_Click(); });
    EXPECT_FALSE(g.tmTimer.Enabled);
    // runTimer returns the number of ticks it ran. Zero means the paused timer gave none, and the
    // position must then be exactly the saved one, hence EXPECT_EQ on doubles.
    EXPECT_EQ(h.runTimer(), 0);
    EXPECT_EQ(g.ShotX, x);
    EXPECT_EQ(g.ShotY, y);
    // Still a flight: no second shot, no new game.
    g.Enter([&] { g.Form_KeyDown(vk::Space, 0); });
    g.Enter([&] { g.mnuMulti_Click(); });
    EXPECT_EQ(g.Flying, kTrue);
    EXPECT_EQ(g.TwoPlayers, kFalse);
    EXPECT_EQ(g.lblStat.Caption, phase::kFired);
    // The one sound is from the shot before the pause; a second shot fired by Space would have
    // made it two.
    EXPECT_EQ(h.sound.count("FireR"), 1);

    g.Enter([&] { g.mnuPause_Click(); });
    EXPECT_TRUE(g.tmTimer.Enabled);
    ASSERT_EQ(h.runTimer(1), 1);
    // A tick moves the shell by a fifth of its speed, in twips, using the speed it had before the
    // tick. Y is subtracted because a positive speed points up while positions grow downwards: a Y
    // speed of 50 lowers ShotY by 10.
    EXPECT_DOUBLE_EQ(g.ShotX, x + speed.X / 5);
    EXPECT_DOUBLE_EQ(g.ShotY, y - speed.Y / 5);
}

// The settings command around the dialog, with the dialog worked by a script.
class SetupCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // Next is left out, so AutoNext loads as its default 0 while Pong and Speed get values
        // that differ from their defaults. Clearing the writes afterwards leaves just those of the
        // dialog to be checked.
        h.settings.values = {{"Settings/Pong", "1"}, {"Settings/Speed", "25"}};
        h.game.Form_Load();
        h.settings.writes.clear();
    }
    // The script takes the user's place while the dialog is open. mnuSetup_Click returns after the
    // script has finished, so a test can check the outcome straight after Open.
    void Open(std::function<void(SetupDialog&)> script) {
        h.dialogs.script = std::move(script);
        h.game.Enter([&] { h.game.mnuSetup_Click(); });
    }
    using Writes = std::vector<std::pair<std::string, std::string>>;

    Harness h;
};

TEST_F(SetupCommand, StornoKeepsTheValuesAndStillWritesThem) {
    Open([](SetupDialog& d) {
        // All three differ from the loaded 25, 1 and 0, so any value that slipped through in spite
        // of Command1_Click would show in the game or in the writes.
        d.scrSpeed.Set(100);
        d.chkFire.Value = 0;
        d.chkNext.Value = 1;
        d.Command1_Click();
    });
    EXPECT_EQ(h.dialogs.opened, 1);
    EXPECT_EQ(h.game.Pong, 1);
    EXPECT_EQ(h.game.Speed, 25);
    EXPECT_EQ(h.game.AutoNext, 0);
    EXPECT_EQ(h.game.tmTimer.Interval, 25);
    EXPECT_EQ(h.settings.writes, (Writes{{"Pong", "1"}, {"Speed", "25"}, {"Next", "0"}}));
}

TEST_F(SetupCommand, OkStoresTheValuesAndTheNextStartLoadsThem) {
    Open([](SetupDialog& d) {
        d.scrSpeed.Set(3);
        d.chkFire.Value = 0;
        d.chkNext.Value = 1;
        d.Command2_Click();
    });
    EXPECT_EQ(h.game.Pong, 0);
    EXPECT_EQ(h.game.Speed, 3);
    EXPECT_EQ(h.game.AutoNext, 1);
    EXPECT_EQ(h.game.tmTimer.Interval, 3);
    EXPECT_FALSE(h.game.tmTimer.Enabled) << "no shell in flight";
    EXPECT_EQ(h.settings.writes, (Writes{{"Pong", "0"}, {"Speed", "3"}, {"Next", "1"}}));

    // A second harness plays the next start of the program. It shares nothing with the first but
    // the stored values copied into it.
    Harness next;
    next.settings.values = h.settings.values;
    next.game.Form_Load();
    EXPECT_EQ(next.game.Pong, 0);
    EXPECT_EQ(next.game.Speed, 3);
    EXPECT_EQ(next.game.AutoNext, 1);
    EXPECT_EQ(next.game.tmTimer.Interval, 3);
}

TEST_F(SetupCommand, EachOpeningStartsFreshFromTheSettings) {
    Open([](SetupDialog& d) {
        EXPECT_EQ(d.lblScroll.Caption, "25");
        EXPECT_EQ(d.chkFire.Value, 1);
        // Runs the dialog's own timer for a while before closing. The second opening expects
        // Image1Left at -8 and thereby shows that no state of the first dialog is carried over,
        // while the speed of 60 arrives through the settings.
        for (int i = 0; i < 30; ++i) d.Timer_Timer();
        d.scrSpeed.Set(60);
        d.Command2_Click();
    });
    Open([](SetupDialog& d) {
        EXPECT_EQ(d.Image1Left, -8);
        EXPECT_EQ(d.scrSpeed.Value(), 60);
        EXPECT_EQ(d.lblScroll.Caption, "60");
        d.Command1_Click();
    });
    EXPECT_EQ(h.dialogs.opened, 2);
}

// The end comes after the OK button but before the dialog has returned to the command that opened
// it. What follows the dialog there, taking over the speed of 7 and saving, must then not happen.
TEST_F(SetupCommand, AnEndWhileItIsOpenSavesNothingAndLeavesTheShellStill) {
    Game& g = h.game;
    g.Enter([&] { g.Fire(); });
    Open([&](SetupDialog& d) {
        d.scrSpeed.Set(7);
        d.Command2_Click();
        g.Enter([&] { g.mnuEnd_Click(); });
    });
    EXPECT_TRUE(h.settings.writes.empty());
    EXPECT_FALSE(g.tmTimer.Enabled);
    EXPECT_EQ(g.tmTimer.Interval, 25);
}

// SetupCommand already derives from testing::Test, so the parameter is added through
// WithParamInterface; TestWithParam would bring in a second Test base.
class SetupCommandDuringFlight : public SetupCommand, public ::testing::WithParamInterface<bool> {};

// The expectations are the same for both parameters: a flight that was paused before the dialog
// opened is running again after it closes.
TEST_P(SetupCommandDuringFlight, FreezesTheShellAndResumesItAtTheNewSpeed) {
    const bool pausedBefore = GetParam();
    Game& g = h.game;
    g.Enter([&] { g.Fire(); });
    if (pausedBefore) g.Enter([&] { g.mnuPause_Click(); });
    const double x = g.ShotX;
    Open([&](SetupDialog& d) {
        EXPECT_FALSE(g.tmTimer.Enabled);
        d.scrSpeed.Set(7);
        d.Command2_Click();
    });
    EXPECT_EQ(g.ShotX, x);
    EXPECT_TRUE(g.tmTimer.Enabled);
    EXPECT_EQ(g.tmTimer.Interval, 7);
    EXPECT_EQ(g.Flying, kTrue);
    ASSERT_EQ(h.runTimer(1), 1);
    EXPECT_NE(g.ShotX, x);
}

INSTANTIATE_TEST_SUITE_P(, SetupCommandDuringFlight, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Paused" : "Running"; });

struct BoxCase {
    const char* name;
    Command command;
    std::string title;
    MessageStyle style;
    std::vector<std::string> lines;
};

class InfoBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(InfoBox, ShowsItsLinesAndLeavesTheFlightAlone) {
    const BoxCase& c = GetParam();
    Harness h;
    Game& g = h.game;
    g.Form_Load();
    g.Enter([&] { g.Fire(); });

    // The parentheses are needed because a call binds tighter than the .* operator.
    g.Enter([&] { (g.*c.command)(); });

    ASSERT_EQ(h.messages.shown.size(), 1u);
    const FakeMessages::Box& box = h.messages.shown[0];
    EXPECT_EQ(box.title, c.title);
    EXPECT_EQ(box.style, c.style);
    std::string text;
    // Puts a line break before each line but the first. An empty first line, as in the About case,
    // therefore gives a text that begins with a line break.
    for (std::size_t i = 0; i < c.lines.size(); ++i) text += (i ? "\n" : "") + c.lines[i];
    EXPECT_EQ(box.text, text);
    EXPECT_TRUE(g.tmTimer.Enabled);
    EXPECT_EQ(g.Flying, kTrue);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(, InfoBox, ::testing::Values(
    BoxCase{.name = "Help",  .command = &Game::mnuHelp_Click,  .title = "Ovládání hry",           .style = MessageStyle::OkOnly,
            .lines = {"Doleva, Doprava\tzměna úhlu", "Nahoru, Dolů\tzměna rychlosti", "PageUp, PageDn\trychlá změna rychlosti",
                      "Home, End\trychlost na min/max", "Insert, Delete\túhel na min/max", "Mezerník    \tvystřelení"}},
    BoxCase{.name = "News",  .command = &Game::mnuNews_Click,  .title = "Nejdůležitější novinky", .style = MessageStyle::OkOnly,
            .lines = {"Verze 1.1", "- vylepšeno generování terénu", "- opravena chyba vykreslování při barvách 32bit",
                      "- přidána jedna funkce do Nastavení", "- přibyly dva nové zvuky", "- zlepšena inteligence protivníka",
                      "- odstraněna chyba občasného mizení terénu"}},
    BoxCase{.name = "About", .command = &Game::mnuAbout_Click, .title = "Dunivo verze 1.1",       .style = MessageStyle::Information,
            .lines = {"", "Autor:\tvývojáři hry Dunivo", "E-mail:\tneuvedeno", "ICQ:\tneuvedeno", "Web:\tneuvedeno"}}),
    CaseName());
// clang-format on

TEST(AboutBox, TitleGivesBothPartsOfTheVersionInDecimal) {
    // A minor version of two digits shows that it is written out whole: 2 and 10 must give "2.10",
    // not "2.1".
    Harness h;
    h.program.major = 2;
    h.program.minor = 10;
    h.game.Enter([&] { h.game.mnuAbout_Click(); });
    ASSERT_EQ(h.messages.shown.size(), 1u);
    EXPECT_EQ(h.messages.shown[0].title, "Dunivo verze 2.10");
}

// Ending from inside any phase: the program is told once, and nothing of the game runs
// after it, neither the rest of the handler that was waiting nor any later entry.
class EndCommandWhileBusy : public ::testing::TestWithParam<std::tuple<Busy, bool>> {};

// Records sounds, draws, status and pixels just before the end, then compares them once RunInside
// has come back. Anything the interrupted handler still did after its wait would show as a
// difference.
TEST_P(EndCommandWhileBusy, StopsTheGameAtOnce) {
    const Busy busy = std::get<0>(GetParam());
    const bool altF4 = std::get<1>(GetParam());
    Harness h;
    Game& g = h.game;
    g.Form_Load();
    std::size_t sounds = 0;
    int draws = 0;
    std::string status;
    std::vector<std::uint32_t> field;
    RunInside(h, busy, [&] {
        sounds = h.sound.played.size();
        draws = h.random.draws;
        status = g.lblStat.Caption;
        // Copies the pixels, one 32-bit value each, because the pointer from Bits() would show
        // later drawing as well.
        field.assign(g.pctField.Bits(), g.pctField.Bits() + g.pctField.Width() * g.pctField.Height());
        // The end arrives as an entry of its own (a close, a key, a menu item).
        g.Enter([&] { altF4 ? g.Form_KeyDown(vk::F4, vk::AltMask) : g.mnuEnd_Click(); });
    });

    EXPECT_EQ(h.program.ends, 1);
    EXPECT_TRUE(g.Ended());
    EXPECT_FALSE(g.tmTimer.Enabled);
    EXPECT_EQ(h.sound.played.size(), sounds);
    EXPECT_EQ(h.random.draws, draws);
    EXPECT_EQ(g.lblStat.Caption, status);
    EXPECT_TRUE(std::equal(field.begin(), field.end(), g.pctField.Bits())) << "nothing drawn after the end";

    // The game object still exists after the end, but Enter must no longer run what it is given,
    // and the timer must have no ticks left.
    bool ran = false;
    g.Enter([&] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_EQ(h.runTimer(), 0);
}

INSTANTIATE_TEST_SUITE_P(, EndCommandWhileBusy,
                         ::testing::Combine(::testing::Values(Busy::Flight, Busy::Explosion, Busy::ComputerPause,
                                                              Busy::Patience),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(Name(std::get<0>(info.param))) +
                                    (std::get<1>(info.param) ? "_AltF4" : "_End");
                         });

}  // namespace
}  // namespace dunivo::test
