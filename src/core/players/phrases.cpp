// SPDX-License-Identifier: GPL-3.0-or-later
#include "players/phrases.h"

#include <cstdlib>

#include "game.h"

namespace dunivo {

namespace {

// The distance between two coordinates, rounded as the game rounds.
long long Distance(double from, double to) { return std::llabs(CInt(to - from)); }

}  // namespace

// The singular is used for 1 alone and "body" for 2 to 4; every other count, 0 and 22 included,
// takes "bodů". Callers pass absolute values, since a negative count would keep its minus sign.
std::string Points(long long n) {
    const char* word = n == 1 ? "bod" : n >= 2 && n <= 4 ? "body" : "bodů";
    return std::to_string(n) + ' ' + word;
}

std::string ShotPhrase(const ShotResult& shot) {
    const std::string target = shot.atRed ? "červeného" : "modrého";
    std::string phrase;
    switch (shot.end) {
    // Returns before the prefix below is added, so an unfired shot stays empty even if wrapped is
    // set.
    case ShotResult::End::None: return {};
    case ShotResult::End::Landed: {
        // Rounding comes before the zero test, so a landing 0.3 pixels off reads as right beside
        // the tank, not as 0 points to one side.
        const std::int32_t offset = CInt(shot.offset);
        if (offset == 0)
            phrase = "Dopad těsně u " + target + " tanku";
        else
            phrase =
                "Dopad " + Points(std::abs(offset)) + (offset < 0 ? " vlevo" : " vpravo") + " od " + target + " tanku";
        break;
    }
    case ShotResult::End::LeftAtLeft: phrase = "Střela vyletěla z bojiště vlevo"; break;
    case ShotResult::End::LeftAtRight: phrase = "Střela vyletěla z bojiště vpravo"; break;
    case ShotResult::End::DestroyedRed: phrase = "Zásah, červený tank zničen"; break;
    case ShotResult::End::DestroyedBlue: phrase = "Zásah, modrý tank zničen"; break;
    }
    // A wrapped shot at red with offset -12 gives "Přes okraj, Dopad 12 bodů vlevo od červeného
    // tanku".
    return shot.wrapped ? "Přes okraj, " + phrase : phrase;
}

std::string SituationPhrase(bool redToPlay, double redLeft, double redTop, double blueLeft, double blueTop) {
    const double ownLeft = redToPlay ? redLeft : blueLeft;
    const double ownTop = redToPlay ? redTop : blueTop;
    const double otherLeft = redToPlay ? blueLeft : redLeft;
    const double otherTop = redToPlay ? blueTop : redTop;
    std::string phrase = redToPlay ? "Modrý tank je " : "Červený tank je ";
    // Number and side come from the same rounded difference, so they agree; equal columns read "0
    // bodů vpravo".
    phrase += Points(Distance(ownLeft, otherLeft)) + (CInt(otherLeft - ownLeft) < 0 ? " vlevo" : " vpravo");
    // Tops of 300 for the own tank and 335 for the other give 35, hence "a 35 bodů níž".
    const std::int32_t below = CInt(otherTop - ownTop);  // y grows downward
    if (below == 0) return phrase + " ve stejné výšce";
    return phrase + " a " + Points(std::abs(below)) + (below > 0 ? " níž" : " výš");
}

std::string SituationOf(const Game& game) {
    const bool red = game.StatusIs(phase::kRedPlays);
    const bool blueAtKeyboard = game.StatusIs(phase::kBluePlays) && game.TwoPlayers != kFalse;
    if (!red && !blueAtKeyboard) return {};
    // Past the guard, red being false can only mean blue at the keyboard, so it serves as
    // redToPlay.
    return SituationPhrase(red, game.TankRed.Left(), game.TankRed.Top(), game.TankBlue.Left(), game.TankBlue.Top());
}

std::string LeanPhrase(int barAngle) {
    if (barAngle == 0) return {};
    return barAngle > 0 ? "doprava" : "doleva";
}

std::string NewGamePhrase(Flag twoPlayers) {
    return twoPlayers != kFalse ? "Nová hra, Dva hráči" : "Nová hra, Jeden hráč";
}

std::string PausePhrase(bool flightGoesOn) { return flightGoesOn ? "Let pokračuje" : "Pauza"; }

}  // namespace dunivo
