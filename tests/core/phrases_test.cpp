// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "harness.h"
#include "players/phrases.h"

namespace dunivo::test {
namespace {

using End = ShotResult::End;

// In the shot's initializers the first flag chooses the tank the shell was fired at (true for
// red), the second says that it crossed the edge, and the number is the signed distance in pixels,
// negative to the left. Values left out are zero or false.
struct Said {
    ShotResult shot;
    const char* phrase;
};

// Google Test finds this by argument type, so it has to stay in the namespace of Said. It makes
// failures and test listings show the phrase instead of raw bytes.
void PrintTo(const Said& c, std::ostream* os) { *os << c.phrase; }

class ShotPhrases : public ::testing::TestWithParam<Said> {};

TEST_P(ShotPhrases, SayWhereTheShellFellFromTheTankItWasFiredAt) {
    EXPECT_EQ(ShotPhrase(GetParam().shot), GetParam().phrase);
}

// The distances cover rounding and the Czech plural together: 1 takes "bod", 2 to 4 take "body", 0
// has a wording of its own, and 5 and up take "bodů", 21 included. The count follows the rounded
// number, so 1.5 reads as 2 and -4.5 as 4.
INSTANTIATE_TEST_SUITE_P(
    , ShotPhrases,
    ::testing::Values(Said{{End::None}, ""},
                      Said{{End::Landed, false, false, -120}, "Dopad 120 bodů vlevo od modrého tanku"},
                      Said{{End::Landed, false, false, 120}, "Dopad 120 bodů vpravo od modrého tanku"},
                      Said{{End::Landed, true, false, -37}, "Dopad 37 bodů vlevo od červeného tanku"},
                      Said{{End::Landed, true, false, 412}, "Dopad 412 bodů vpravo od červeného tanku"},
                      // Rounded as the game rounds, half to even: half a point is no distance.
                      Said{{End::Landed, false, false, 0}, "Dopad těsně u modrého tanku"},
                      Said{{End::Landed, true, false, -0.5}, "Dopad těsně u červeného tanku"},
                      Said{{End::Landed, false, false, 0.5}, "Dopad těsně u modrého tanku"},
                      Said{{End::Landed, false, false, 0.6}, "Dopad 1 bod vpravo od modrého tanku"},
                      Said{{End::Landed, false, false, -1}, "Dopad 1 bod vlevo od modrého tanku"},
                      Said{{End::Landed, false, false, 1.5}, "Dopad 2 body vpravo od modrého tanku"},
                      Said{{End::Landed, false, false, -4.5}, "Dopad 4 body vlevo od modrého tanku"},
                      Said{{End::Landed, false, false, 5}, "Dopad 5 bodů vpravo od modrého tanku"},
                      Said{{End::Landed, false, false, -21}, "Dopad 21 bodů vlevo od modrého tanku"},
                      Said{{End::LeftAtLeft, false}, "Střela vyletěla z bojiště vlevo"},
                      Said{{End::LeftAtRight, true}, "Střela vyletěla z bojiště vpravo"},
                      Said{{End::Landed, false, true, -278}, "Přes okraj, Dopad 278 bodů vlevo od modrého tanku"},
                      Said{{End::DestroyedBlue, false}, "Zásah, modrý tank zničen"},
                      // Whoever fired: a shell that comes back down on its own tank.
                      Said{{End::DestroyedRed, false}, "Zásah, červený tank zničen"},
                      Said{{End::DestroyedBlue, false, true}, "Přes okraj, Zásah, modrý tank zničen"}));

// Tops grow downwards, so the tank with the larger top is the lower one. With red at 300 and blue
// at 335, blue is 35 lower seen from red, and red is 35 higher seen from blue.
struct Situation {
    bool redToPlay;
    double redLeft, redTop, blueLeft, blueTop;
    const char* phrase;
};

void PrintTo(const Situation& c, std::ostream* os) { *os << c.phrase; }

class SituationPhrases : public ::testing::TestWithParam<Situation> {};

// The side to play is the point of reference and the other tank is the one named, so swapping the
// turn turns both directions round.
TEST_P(SituationPhrases, SayWhereTheOtherTankIsFromTheSideToPlay) {
    const Situation& c = GetParam();
    EXPECT_EQ(SituationPhrase(c.redToPlay, c.redLeft, c.redTop, c.blueLeft, c.blueTop), c.phrase);
}

// The difference is rounded, not the two positions. Tops of 201.6 and 200.5 differ by 1.1 and give
// 1; rounded first, half to even, they would be 202 and 200 and give 2.
INSTANTIATE_TEST_SUITE_P(
    , SituationPhrases,
    ::testing::Values(Situation{true, 100, 300, 512, 335, "Modrý tank je 412 bodů vpravo a 35 bodů níž"},
                      Situation{false, 100, 300, 512, 335, "Červený tank je 412 bodů vlevo a 35 bodů výš"},
                      Situation{true, 100, 300, 512, 300, "Modrý tank je 412 bodů vpravo ve stejné výšce"},
                      Situation{false, 100.4, 300.2, 512, 299.9, "Červený tank je 412 bodů vlevo ve stejné výšce"},
                      Situation{true, 20.3, 201.6, 23.4, 200.5, "Modrý tank je 3 body vpravo a 1 bod výš"},
                      Situation{false, 20, 201, 325, 199, "Červený tank je 305 bodů vlevo a 2 body níž"},
                      Situation{true, 20, 201, 325, 205, "Modrý tank je 305 bodů vpravo a 4 body níž"},
                      Situation{true, 20, 201, 325, 206, "Modrý tank je 305 bodů vpravo a 5 bodů níž"},
                      Situation{true, 20, 200, 325, 201, "Modrý tank je 305 bodů vpravo a 1 bod níž"},
                      // Blue's top (180) is less than red's left (300): the side is told from the lefts.
                      Situation{true, 300, 330, 330, 180, "Modrý tank je 30 bodů vpravo a 150 bodů výš"}));

// The lean depends on the sign of the angle alone, so 1 and 30 read alike.
TEST(OtherPhrases, LeanNewGameAndPause) {
    EXPECT_EQ(LeanPhrase(30), "doprava");
    EXPECT_EQ(LeanPhrase(1), "doprava");
    EXPECT_EQ(LeanPhrase(-1), "doleva");
    EXPECT_EQ(LeanPhrase(0), "") << "straight up leans nowhere";
    EXPECT_EQ(NewGamePhrase(kFalse), "Nová hra, Jeden hráč");
    EXPECT_EQ(NewGamePhrase(kTrue), "Nová hra, Dva hráči");
    EXPECT_EQ(PausePhrase(false), "Pauza");
    EXPECT_EQ(PausePhrase(true), "Let pokračuje");
}

// Real flights over a flat field (ground from row 300; red at x 150, blue at x 450, so their
// centres are at 158 and 458): what the flight keeps of its end says the right words.
class Flights : public ::testing::Test {
protected:
    static constexpr int kGround = 300;

    void SetUp() override {
        game.Form_Load();
        // With two players nobody answers a shot by himself. In a single-player game the computer
        // could fire after red's landing, and its shell would replace the result that is to be
        // read.
        game.TwoPlayers = kTrue;
        game.pctField.SetBackColor(kSkyCyan);
        // Both corners belong to the box, hence the - 1. The ground starts exactly at row 300, and
        // subtracting a tank's height below makes it stand on that row.
        game.pctField.Box(0, kGround, Game::kFieldWidth - 1, Game::kFieldHeight - 1, kGroundGreen);
        game.TankRed.Move(150, kGround - game.TankRed.Height());
        game.TankBlue.Move(450, kGround - game.TankBlue.Height());
        game.TankFresh();
    }

    // Fires a real shot, then replaces its position and speed, so the aim plays no part. x and y
    // are in pixels and are converted at 15 twips each; the velocity is passed on unchanged.
    std::string fly(bool red, double x, double y, Vector velocity) {
        game.SetupTurn(red ? kTrue : kFalse);
        game.Fire();
        game.ShotX = x * 15;
        game.ShotY = y * 15;
        game.ShotSpeed = velocity;
        // The limit of 2000 ticks keeps a shell that never comes down from hanging the test; the
        // check that follows reports such a flight.
        h.runTimer(2000);
        EXPECT_EQ(game.Flying, kFalse);
        return ShotPhrase(game.LastShot);
    }

    Harness h;
    // Has to be declared after h, since members are initialized in the order of declaration and
    // this one refers into h.
    Game& game = h.game;
};

// Distances are measured from the centre of the tank aimed at: a fall at 338 is 120 left of blue's
// 458, and one at 61 is 97 left of red's 158. The two hits drop a shell straight onto a centre,
// the second onto the tank that fired it.
TEST_F(Flights, EachEndIsKeptAndTheSameEndCountsAgain) {
    struct Case {
        bool red;
        std::uint8_t pong;
        double x, y;
        Vector velocity;
        const char* phrase;
    };
    const Case cases[] = {
        {true, 0, 338, 290, {0, 0}, "Dopad 120 bodů vlevo od modrého tanku"},
        {true, 0, 470, 290, {0, 0}, "Dopad 12 bodů vpravo od modrého tanku"},
        {false, 0, 170, 290, {0, 0}, "Dopad 12 bodů vpravo od červeného tanku"},
        {false, 0, 61, 290, {0, 0}, "Dopad 97 bodů vlevo od červeného tanku"},
        {true, 0, 633, 100, {300, 0}, "Střela vyletěla z bojiště vpravo"},
        {false, 0, 1, 100, {-300, 0}, "Střela vyletěla z bojiště vlevo"},
        // Out at the right on the first tick, then 4 pixels a tick for nine more, down to x 36.
        {true, 1, 633, 290, {300, 0}, "Přes okraj, Dopad 422 bodů vlevo od modrého tanku"},
        // Out at the left, in again at x 634 and down to x 598.
        {false, 1, 1, 290, {-300, 0}, "Přes okraj, Dopad 440 bodů vpravo od červeného tanku"},
        {true, 0, 458, 100, {0, 0}, "Zásah, modrý tank zničen"},
        {true, 0, 158, 100, {0, 0}, "Zásah, červený tank zničen"},
    };
    for (const Case& c : cases) {
        // Google Test has called SetUp once already. Calling it again gives each case whole tanks
        // and flat ground. Pong has to be set afterwards, because loading the form puts it back to
        // its stored or default value.
        SetUp();
        game.Pong = c.pong;
        const unsigned before = game.LastShot.count;
        EXPECT_EQ(fly(c.red, c.x, c.y, c.velocity), c.phrase);
        EXPECT_EQ(game.LastShot.count, before + 1) << c.phrase;
    }
    // The same landing twice is two results.
    SetUp();
    // The phrases of two equal landings can't be told apart, so the counter is what shows that a
    // second result has arrived.
    const unsigned before = game.LastShot.count;
    EXPECT_EQ(fly(true, 338, 290, {0, 0}), fly(true, 338, 290, {0, 0}));
    EXPECT_EQ(game.LastShot.count, before + 2);
    // A wrap belongs to its own flight only.
    game.Pong = 1;
    // This flight crosses the edge and its phrase is ignored. The next one doesn't cross, and its
    // phrase must not begin with "Přes okraj".
    fly(true, 633, 290, {300, 0});
    EXPECT_EQ(fly(true, 338, 290, {0, 0}), "Dopad 120 bodů vlevo od modrého tanku");
}

TEST_F(Flights, TheSituationIsSaidOnlyToAPlayerAtTheKeyboard) {
    game.SetupTurn(kTrue);
    EXPECT_EQ(SituationOf(game), "Modrý tank je 300 bodů vpravo ve stejné výšce");
    game.SetupTurn(kFalse);
    EXPECT_EQ(SituationOf(game), "Červený tank je 300 bodů vlevo ve stejné výšce");
    game.Fire();
    EXPECT_EQ(SituationOf(game), "") << "in flight";
    game.TwoPlayers = kFalse;
    // The shell fired above is still in flight, which alone would give an empty phrase. Clearing
    // the flag leaves the computer's turn as the reason.
    game.Flying = kFalse;
    game.SetupTurn(kFalse);
    EXPECT_EQ(SituationOf(game), "") << "the computer's turn";
}

// Choosing the mode that is already on still counts as a new game, and each effective pause
// command counts once, whether it stops the flight or lets it go on.
TEST_F(Flights, GamesAndPausesAreCounted) {
    const unsigned games = game.GamesStarted;
    game.mnuMulti_Click();
    game.mnuMulti_Click();
    EXPECT_EQ(game.GamesStarted, games + 2);
    game.mnuPause_Click();
    EXPECT_EQ(game.PauseToggles, 0u) << "no shell, no pause";
    game.Fire();
    game.mnuPause_Click();
    game.mnuPause_Click();
    EXPECT_EQ(game.PauseToggles, 2u);
    EXPECT_TRUE(game.tmTimer.Enabled);
}

}  // namespace
}  // namespace dunivo::test
