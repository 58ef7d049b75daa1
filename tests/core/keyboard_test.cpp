// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "case_name.h"
#include "harness.h"

namespace dunivo::test {
namespace {

// A first game loaded, red to play; keys go in as the front end sends them.
class Keys : public ::testing::Test {
protected:
    // googletest builds a new fixture object for each test, so every test gets its own Harness and
    // its own loaded game, and no key state carries over.
    void SetUp() override { game.Form_Load(); }

    // Sends one key-down through Enter. Nothing is released here, so calls without an up() between
    // them count as one key being held, which the repeat tests rely on.
    void down(std::int16_t code, std::int16_t mask = 0) {
        game.Enter([&] { game.Form_KeyDown(code, mask); });
    }
    // The default code suits callers that only need some release, because a key-up of one key also
    // ends the hold of another.
    void up(std::int16_t code = vk::Up) {
        game.Enter([&] { game.Form_KeyUp(code, 0); });
    }
    // Set reports whether the bar took the value, so a start value outside the bar's range fails
    // here. A failed ASSERT leaves only this helper, not the test that called it.
    void aim(int angle, int power) {
        ASSERT_TRUE(game.scrAngle.Set(angle));
        ASSERT_TRUE(game.scrPower.Set(power));
    }

    // Must stay above the reference below: members are initialised in declaration order, and game
    // binds to a part of h.
    Harness h;
    Game& game = h.game;
};

// One key-down from a known aim, with the aim expected after it. For a step that would leave the
// range, the expected values equal the starting ones.
struct SingleKey {
    const char* name;
    int angle, power;  // before
    std::int16_t code, mask;
    int wantAngle, wantPower;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SingleKey. Failures then show the case name instead of a dump of the struct.
void PrintTo(const SingleKey& c, std::ostream* os) { *os << c.name; }

class OneKey : public Keys, public ::testing::WithParamInterface<SingleKey> {};

// A step that would pass the end of a bar is refused whole. PageUp from 995 would give 1005, above
// 1000, so the power stays 995 and does not become 1000. PageDown from 49 would give 39, below 40,
// so it stays 49.
TEST_P(OneKey, MovesTheBarsAndTheRecordOrFailsWithoutClamping) {
    const SingleKey& c = GetParam();
    aim(c.angle, c.power);
    down(c.code, c.mask);
    EXPECT_EQ(game.scrAngle.Value(), c.wantAngle);
    EXPECT_EQ(game.scrPower.Value(), c.wantPower);
    // Red is to play, so its stored aim must agree with both bars, also after a refused step. The
    // casts are needed because braces do not allow an int to narrow to 16 bits.
    EXPECT_EQ(game.RedAim, (AimData{static_cast<std::int16_t>(c.wantAngle), static_cast<std::int16_t>(c.wantPower)}));
    // Holds for keys without a function too, such as code 65: any key-down handled here starts a
    // hold.
    EXPECT_EQ(game.KeyHeld, kTrue);
    EXPECT_EQ(game.Flying, kFalse);
    // The F4 cases matter here: F4 alone, or with Alt plus further modifiers (masks 5, 6 and 7),
    // must not end the program.
    EXPECT_EQ(h.program.ends, 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(, OneKey, ::testing::Values(
    SingleKey{.name = "PageUpAt995Fails",   .angle = 30,  .power = 995,  .code = vk::PageUp,   .mask = 0,             .wantAngle = 30,  .wantPower = 995},
    SingleKey{.name = "PageUpAt990",        .angle = 30,  .power = 990,  .code = vk::PageUp,   .mask = 0,             .wantAngle = 30,  .wantPower = 1000},
    SingleKey{.name = "PageDownAt49Fails",  .angle = 30,  .power = 49,   .code = vk::PageDown, .mask = 0,             .wantAngle = 30,  .wantPower = 49},
    SingleKey{.name = "PageDownAt50",       .angle = 30,  .power = 50,   .code = vk::PageDown, .mask = 0,             .wantAngle = 30,  .wantPower = 40},
    SingleKey{.name = "HomeIsTheMaximum",   .angle = 30,  .power = 400,  .code = vk::Home,     .mask = 0,             .wantAngle = 30,  .wantPower = 1000},
    SingleKey{.name = "EndIsTheMinimum",    .angle = 30,  .power = 400,  .code = vk::End,      .mask = 0,             .wantAngle = 30,  .wantPower = 40},
    SingleKey{.name = "Insert",             .angle = 30,  .power = 400,  .code = vk::Insert,   .mask = 0,             .wantAngle = 90,  .wantPower = 400},
    SingleKey{.name = "Delete",             .angle = 30,  .power = 400,  .code = vk::Delete,   .mask = 0,             .wantAngle = -90, .wantPower = 400},
    SingleKey{.name = "Left",               .angle = 30,  .power = 400,  .code = vk::Left,     .mask = 0,             .wantAngle = 29,  .wantPower = 400},
    SingleKey{.name = "Right",              .angle = 30,  .power = 400,  .code = vk::Right,    .mask = 0,             .wantAngle = 31,  .wantPower = 400},
    SingleKey{.name = "LeftAtMinus90Fails", .angle = -90, .power = 400,  .code = vk::Left,     .mask = 0,             .wantAngle = -90, .wantPower = 400},
    SingleKey{.name = "RightAt90Fails",     .angle = 90,  .power = 400,  .code = vk::Right,    .mask = 0,             .wantAngle = 90,  .wantPower = 400},
    SingleKey{.name = "UpAt1000Fails",      .angle = 30,  .power = 1000, .code = vk::Up,       .mask = 0,             .wantAngle = 30,  .wantPower = 1000},
    SingleKey{.name = "DownAt40Fails",      .angle = 30,  .power = 40,   .code = vk::Down,     .mask = 0,             .wantAngle = 30,  .wantPower = 40},
    SingleKey{.name = "ShiftUpIsUp",        .angle = 30,  .power = 400,  .code = vk::Up,       .mask = vk::ShiftMask, .wantAngle = 30,  .wantPower = 401},
    SingleKey{.name = "AltUpIsUp",          .angle = 30,  .power = 400,  .code = vk::Up,       .mask = vk::AltMask,   .wantAngle = 30,  .wantPower = 401},
    SingleKey{.name = "CtrlDownIsDown",     .angle = 30,  .power = 400,  .code = vk::Down,     .mask = vk::CtrlMask,  .wantAngle = 30,  .wantPower = 399},
    SingleKey{.name = "OtherKey",           .angle = 30,  .power = 400,  .code = 65,           .mask = 0,             .wantAngle = 30,  .wantPower = 400},
    SingleKey{.name = "F4WithoutAlt",       .angle = 30,  .power = 400,  .code = vk::F4,       .mask = 0,             .wantAngle = 30,  .wantPower = 400},
    SingleKey{.name = "CtrlAltF4",          .angle = 30,  .power = 400,  .code = vk::F4,       .mask = 6,             .wantAngle = 30,  .wantPower = 400},
    SingleKey{.name = "ShiftAltF4",         .angle = 30,  .power = 400,  .code = vk::F4,       .mask = 5,             .wantAngle = 30,  .wantPower = 400},
    SingleKey{.name = "CtrlShiftAltF4",     .angle = 30,  .power = 400,  .code = vk::F4,       .mask = 7,             .wantAngle = 30,  .wantPower = 400}),
    CaseName());
// clang-format on

struct Held {
    // A key held without release from a starting value, with the bar's value checked at chosen
    // key-downs.
    const char* name;
    std::int16_t code;
    bool angle;  // the key moves the angle bar, else the power bar
    int from;
    // Must not be empty, since its largest key sets how many key-downs are sent. Key-downs left
    // out have no expected value of their own.
    std::map<int, int> valueAfter;  // key-down number -> the bar's value
};

void PrintTo(const Held& c, std::ostream* os) { *os << c.name; }

class HeldKey : public Keys, public ::testing::WithParamInterface<Held> {};

// The first 50 key-downs of Up or Down step by 1 and later ones by 5: from 400 the 50th gives 450,
// the 51st 455 and the 60th 500.
TEST_P(HeldKey, SpeedsUpFromTheFiftyFirstKeyDown) {
    const Held& c = GetParam();
    // A reference, so that each check in the loop reads the bar's current value. The other bar
    // gets an ordinary value that plays no part.
    ScrollBar& bar = c.angle ? game.scrAngle : game.scrPower;
    if (c.angle)
        aim(c.from, 400);
    else
        aim(30, c.from);
    // A map is sorted by key, so its last entry holds the highest key-down number.
    const int last = c.valueAfter.rbegin()->first;
    for (int n = 1; n <= last; ++n) {
        down(c.code);
        auto it = c.valueAfter.find(n);
        if (it != c.valueAfter.end()) {
            EXPECT_EQ(bar.Value(), it->second) << "key-down " << n;
        }
        // Checked at every key-down, listed or not, so the stored aim may never lag behind the
        // bar, not even when a step is refused.
        EXPECT_EQ(c.angle ? game.RedAim.Angle : game.RedAim.Power, bar.Value()) << "key-down " << n;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(, HeldKey, ::testing::Values(
    Held{.name = "UpFrom400", .code = vk::Up, .angle = false, .from = 400, .valueAfter = {{1, 401}, {2, 402}, {50, 450}, {51, 455}, {52, 460}, {60, 500}}},
    // 42 - 5 is out of range: every step of 5 fails, none is clamped to 40.
    Held{.name = "DownFrom92", .code = vk::Down, .angle = false, .from = 92, .valueAfter = {{1, 91}, {50, 42}, {51, 42}, {52, 42}, {70, 42}}},
    Held{.name = "UpFrom948", .code = vk::Up, .angle = false, .from = 948, .valueAfter = {{50, 998}, {51, 998}, {60, 998}}},
    // Only Up and Down speed up.
    Held{.name = "PageUpFrom40", .code = vk::PageUp, .angle = false, .from = 40, .valueAfter = {{50, 540}, {51, 550}, {60, 640}}},
    Held{.name = "PageDownFrom1000", .code = vk::PageDown, .angle = false, .from = 1000, .valueAfter = {{50, 500}, {51, 490}, {60, 400}}},
    Held{.name = "LeftFrom90", .code = vk::Left, .angle = true, .from = 90, .valueAfter = {{50, 40}, {51, 39}, {60, 30}}},
    Held{.name = "RightFromMinus90", .code = vk::Right, .angle = true, .from = -90, .valueAfter = {{50, -40}, {51, -39}, {60, -30}}}),
    CaseName());
// clang-format on

TEST_F(Keys, AfterAReleaseSinglePressesStepByOneAgain) {
    aim(30, 92);
    // 50 steps of 1 lead from 92 to 42. The other 10 key-downs try steps of 5 and are refused, as
    // 37 is below the minimum of 40.
    for (int n = 0; n < 60; ++n) down(vk::Down);
    ASSERT_EQ(game.scrPower.Value(), 42);
    std::vector<int> powers;
    for (int n = 0; n < 3; ++n) {
        // The release comes first so that the next key-down starts a new count and steps by 1
        // again. That gives 41, then 40, and then 39 is refused.
        up(vk::Down);
        down(vk::Down);
        powers.push_back(game.scrPower.Value());
    }
    EXPECT_EQ(powers, (std::vector<int>{41, 40, 40}));
}

TEST_F(Keys, TheCountIsSharedBetweenKeysAndAnyReleaseRestartsIt) {
    aim(30, 400);
    for (int n = 0; n < 30; ++n) down(vk::Up);  // counts 0..29
    ASSERT_EQ(game.scrPower.Value(), 430);
    for (int n = 0; n < 20; ++n) down(vk::Down);  // Up still held: 30..49
    // The count starts at 0, so 50 key-downs leave it at 49. The change from Up to Down did not
    // restart it.
    EXPECT_EQ(game.RepeatCount, 49);
    EXPECT_EQ(game.scrPower.Value(), 410);
    // The count reaches 50 here, which brings the first step of 5: 410 becomes 405.
    down(vk::Down);  // the 51st key-down of the hold
    EXPECT_EQ(game.scrPower.Value(), 405);

    up(vk::Up);  // Down is still physically held, but the count starts again
    down(vk::Down);
    // The first key-down after a release sets the count to 0 instead of raising it, so the step is
    // 1 again and 405 becomes 404.
    EXPECT_EQ(game.RepeatCount, 0);
    EXPECT_EQ(game.scrPower.Value(), 404);
}

TEST_F(Keys, RepeatCountStopsAt32767) {
    aim(30, 400);
    // The hold has to be marked as running, otherwise the next key-down would restart the count at
    // 0 and never come near the limit.
    game.KeyHeld = kTrue;
    game.RepeatCount = 32766;
    down(vk::Up);
    EXPECT_EQ(game.RepeatCount, 32767);
    down(vk::Up);
    // 32767 is the largest 16-bit signed value. The count stays there instead of overflowing.
    EXPECT_EQ(game.RepeatCount, 32767);
    // Both key-downs still step by 5, from 400 to 405 to 410, so a count at its limit does not
    // stop the key from working.
    EXPECT_EQ(game.scrPower.Value(), 410);
}

struct NoFillCase {
    const char* name;
    bool flying;
    std::int16_t code;
    // Red's angle is 30 after loading and this test does not change it first, so Left gives 29 and
    // Right 31.
    int wantAngle;
    Flag wantNoFill;
};

void PrintTo(const NoFillCase& c, std::ostream* os) { *os << c.name; }

class NoFillKeys : public Keys, public ::testing::WithParamInterface<NoFillCase> {};

// The barrel keys clear NoFill so that the redraw erases the old barrel, unless a shell
// flies (then nothing is redrawn until the next tick).
TEST_P(NoFillKeys, OnlyLeftAndRightClearItAndOnlyWithoutAShell) {
    const NoFillCase& c = GetParam();
    // Fire is called directly, not through Space, so no key is held when the tested key-down
    // arrives.
    if (c.flying) game.Fire();
    ASSERT_EQ(game.Flying, c.flying ? kTrue : kFalse);
    // Set beforehand so that a key which clears the flag can be told from one which leaves it
    // alone.
    game.NoFill = kTrue;
    // A speck stuck to the top of red's body, outside the sprite's rectangle: only the
    // fill of a redraw takes it away, as it takes the old barrel.
    const int speckX = CInt(game.TankRed.Left()) + 5;
    const int speckY = CInt(game.TankRed.Top()) - 1;
    // The pixel must be sky before it is painted, otherwise its return to sky colour would prove
    // nothing about the fill.
    ASSERT_EQ(game.pctField.PixelAt(speckX, speckY), kSkyCyan);
    // Equal corners make the box a single pixel.
    game.pctField.Box(speckX, speckY, speckX, speckY, kBlack);
    down(c.code);
    EXPECT_EQ(game.NoFill, c.wantNoFill);
    // Insert and Delete also move the angle but leave NoFill set, so the speck survives them just
    // as it does in flight.
    const bool filled = !c.flying && c.wantNoFill == kFalse;
    EXPECT_EQ(game.pctField.PixelAt(speckX, speckY), filled ? kSkyCyan : kBlack);
    EXPECT_EQ(game.scrAngle.Value(), c.wantAngle);
    // The label counts from the horizontal and drops the sign: a bar value of 29 shows 61, and
    // both 90 and -90 show 0.
    EXPECT_EQ(game.lblAng.Caption, std::to_string(90 - std::abs(c.wantAngle)));
    // In flight the bar and its label still follow the key, but the stored aim keeps its old 30.
    EXPECT_EQ(game.RedAim.Angle, c.flying ? 30 : c.wantAngle);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(, NoFillKeys, ::testing::Values(
    NoFillCase{.name = "Left",          .flying = false, .code = vk::Left,   .wantAngle = 29,  .wantNoFill = kFalse},
    NoFillCase{.name = "Right",         .flying = false, .code = vk::Right,  .wantAngle = 31,  .wantNoFill = kFalse},
    NoFillCase{.name = "Insert",        .flying = false, .code = vk::Insert, .wantAngle = 90,  .wantNoFill = kTrue},
    NoFillCase{.name = "Delete",        .flying = false, .code = vk::Delete, .wantAngle = -90, .wantNoFill = kTrue},
    NoFillCase{.name = "LeftInFlight",  .flying = true,  .code = vk::Left,   .wantAngle = 29,  .wantNoFill = kTrue},
    NoFillCase{.name = "RightInFlight", .flying = true,  .code = vk::Right,  .wantAngle = 31,  .wantNoFill = kTrue}),
    CaseName());
// clang-format on

TEST_F(Keys, SpaceInFlightFiresNoSecondShell) {
    down(vk::Space);
    up(vk::Space);
    ASSERT_EQ(game.Flying, kTrue);
    // No timer tick is run between here and the checks, so the shell's position may change only if
    // the second Space disturbs it.
    const double x = game.ShotX, y = game.ShotY;
    down(vk::Space);
    // The one sound belongs to the first Space.
    EXPECT_EQ(h.sound.count("FireR"), 1);
    EXPECT_EQ(game.ShotX, x);
    EXPECT_EQ(game.ShotY, y);
}

// Keys pressed in blue's turn, against the computer or a second player. The expected values are
// those after Left, Up, Home and Space.
struct BlueTurn {
    const char* name;
    Flag twoPlayers;
    bool inThePause;  // the keys come inside the computer's pause before its shot, not before it
    int wantAngle, wantPower;
    int wantFireB;
    // Three key-downs in red's turn leave the count at 2. Four more raise it to 6 if they are
    // accepted, while dropped ones leave it at 2.
    int wantRepeat;
};

void PrintTo(const BlueTurn& c, std::ostream* os) { *os << c.name; }

class KeysInBluesTurn : public Keys, public ::testing::WithParamInterface<BlueTurn> {};

TEST_P(KeysInBluesTurn, AreDroppedOnlyWhileTheComputerPlays) {
    const BlueTurn& c = GetParam();
    game.TwoPlayers = c.twoPlayers;
    for (int n = 0; n < 3; ++n) down(vk::Up);  // held from red's turn: count 2
    ASSERT_EQ(game.RepeatCount, 2);
    // Hands the turn to blue without a key-up, so the hold begun in red's turn goes on.
    game.SetupTurn(kFalse);
    ASSERT_EQ(game.lblStat.Caption, "Hraje modrý tank");

    // Set by the lambda, to prove at the end that the checks inside it ran.
    bool pressed = false;
    auto press = [&] {
        pressed = true;
        // Space comes last because it fires. Home follows Up, so the final power is 1000 and Up
        // shows only in the repeat count.
        for (std::int16_t code : {vk::Left, vk::Up, vk::Home, vk::Space}) down(code);

        EXPECT_EQ(game.scrAngle.Value(), c.wantAngle);
        EXPECT_EQ(game.scrPower.Value(), c.wantPower);
        EXPECT_EQ(game.BlueAim,
                  (AimData{static_cast<std::int16_t>(c.wantAngle), static_cast<std::int16_t>(c.wantPower)}));
        // In the pause case this runs before the computer's own shot, so 0 means that Space fired
        // nothing.
        EXPECT_EQ(h.sound.count("FireB"), c.wantFireB);
        EXPECT_EQ(game.RepeatCount, c.wantRepeat);
        EXPECT_EQ(game.KeyHeld, kTrue);
        up();  // a key-up is never dropped
        EXPECT_EQ(game.KeyHeld, kFalse);
        down(vk::Right);
        // After the release a new key-down marks a hold only if it is accepted. The expected flag
        // therefore equals twoPlayers: kTrue with two players, kFalse against the computer.
        EXPECT_EQ(game.KeyHeld, c.twoPlayers);
    };
    if (c.inThePause) {
        // Must be registered before ComputerTurn starts, because the keys are delivered from
        // inside the wait which that call makes.
        h.pump.duringNextWait(press);
        game.Enter([this] { game.ComputerTurn(); });
    } else {
        press();
    }
    // Without this the pause case would pass unnoticed if ComputerTurn never waited.
    EXPECT_TRUE(pressed);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(, KeysInBluesTurn, ::testing::Values(
    BlueTurn{.name = "SinglePlayer",           .twoPlayers = kFalse, .inThePause = false, .wantAngle = -30, .wantPower = 400,  .wantFireB = 0, .wantRepeat = 2},
    BlueTurn{.name = "SinglePlayerInThePause", .twoPlayers = kFalse, .inThePause = true,  .wantAngle = -30, .wantPower = 400,  .wantFireB = 0, .wantRepeat = 2},
    BlueTurn{.name = "TwoPlayers",             .twoPlayers = kTrue,  .inThePause = false, .wantAngle = -31, .wantPower = 1000, .wantFireB = 1, .wantRepeat = 6}),
    CaseName());
// clang-format on

struct Phase {
    const char* name;
    // Brings a freshly loaded game into the phase. It is empty for red's turn, which loading
    // already gives.
    std::function<void(Game&)> enter;
    const char* status;
};

void PrintTo(const Phase& c, std::ostream* os) { *os << c.name; }

class AltF4 : public Keys, public ::testing::WithParamInterface<Phase> {};

TEST_P(AltF4, EndsTheProgramInEveryPhase) {
    GetParam().enter(game);
    // Confirms by the status text that the phase was reached before the key is sent.
    ASSERT_EQ(game.lblStat.Caption, GetParam().status);
    down(vk::F4, vk::AltMask);
    EXPECT_EQ(h.program.ends, 1);
    EXPECT_TRUE(game.Ended());
    EXPECT_FALSE(game.tmTimer.Enabled);

    // Nothing of the game runs any more.
    const int fired = h.sound.count("FireR") + h.sound.count("FireB");
    down(vk::Space);
    EXPECT_EQ(h.sound.count("FireR") + h.sound.count("FireB"), fired);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(, AltF4, ::testing::Values(
    Phase{.name = "RedPlays",          .enter = [](Game&) {},                                            .status = "Hraje červený tank"},
    Phase{.name = "ComputerPlays",     .enter = [](Game& g) { g.SetupTurn(kFalse); },                    .status = "Hraje modrý tank"},
    Phase{.name = "ShellInFlight",     .enter = [](Game& g) { g.Fire(); },                               .status = "Vystřeleno"},
    Phase{.name = "AfterADestruction", .enter = [](Game& g) { g.lblStat.Caption = phase::kPressSpace; }, .status = "Stiskněte mezerník"}),
    CaseName());
// clang-format on

TEST_F(Keys, AltF4DuringTheComputersPauseEndsBeforeItFires) {
    game.SetupTurn(kFalse);
    // The key arrives while ComputerTurn is still on the stack, so that call has to notice the end
    // once its wait returns.
    h.pump.duringNextWait([this] { down(vk::F4, vk::AltMask); });
    game.Enter([this] { game.ComputerTurn(); });
    EXPECT_EQ(h.program.ends, 1);
    // Neither a shot sound nor a flying shell may follow, so the rest of the computer's turn is
    // abandoned.
    EXPECT_EQ(h.sound.count("FireB"), 0);
    EXPECT_EQ(game.Flying, kFalse);
}

}  // namespace
}  // namespace dunivo::test
