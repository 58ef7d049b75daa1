// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <string>

#include "game.h"

namespace dunivo {

namespace {

// The score label's text as a number; anything unreadable counts as 0.
long long ScoreOf(const std::string& caption) {
    // Reads the leading digits and stops at the first other character, so "12a" gives 12 and "-3"
    // gives 0.
    long long value = 0;
    for (char c : caption) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

void Game::KillTank(Flag RedKill) {
    const bool red = RedKill != kFalse;
    const SpritePicture& tank = red ? TankRed : TankBlue;
    // The point goes to the opponent of the tank that was lost.
    Label& score = red ? lblBlueScore : lblRedScore;
    const PixelMap& explosion = red ? RDie.Image() : BDie.Image();
    const PixelMap& wreck = red ? RDead.Image() : BDead.Image();

    SpotX = tank.Left();
    SpotY = tank.Top();
    LastLoser = RedKill;
    score.Caption = std::to_string(ScoreOf(score.Caption) + 1);
    // Told at once, with the score, rather than after the explosion's wait.
    RecordShot(red ? ShotResult::End::DestroyedRed : ShotResult::End::DestroyedBlue, SpotX);

    const double W = TankRed.Width();
    const double H = TankRed.Height();
    pctField.ForeColor = kSkyCyan;
    pctField.Box(SpotX, SpotY - 300, SpotX + W, SpotY + H, pctField.ForeColor);
    // The explosion is twice a tank's height, so it starts one height above the tank and ends at
    // its foot.
    pctField.BitBlt(CInt(SpotX), CInt(SpotY - H), CInt(W), CInt(2 * H), explosion);

    PlaySound(red ? "CrashR" : "CrashB");
    // Events run during this wait, and it throws if the program ends meanwhile; the score and the
    // shot are already stored by then.
    Wait(2);

    pctField.Box(SpotX, SpotY - 15, SpotX + W, SpotY + H, pctField.ForeColor);
    pctField.BitBlt(CInt(SpotX), CInt(SpotY), CInt(W), CInt(H), wreck);

    svc_.random.Randomize();
    if (TwoPlayers == kFalse && red) {
        // The floor is 1 for a Rnd below one third: 0.2 gives 1.6 and so 1, while 0.5 gives 2.5
        // and so 2.
        if (static_cast<int>(std::floor(3 * svc_.random.Rnd() + 1)) == 1) PlaySound("Laugh");
    }
}

}  // namespace dunivo
