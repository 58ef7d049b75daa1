// SPDX-License-Identifier: GPL-3.0-or-later
#include "game.h"

namespace dunivo {

// Also starts a new game: in the two statuses between games it sets up the field and hands the
// turn to the last loser, without firing for a human player.
void Game::Fire() {
    if (StatusIs(phase::kPressSpace) || StatusIs(phase::kPatience)) {
        SetupGame();
        SetupTurn(LastLoser);
        if (TwoPlayers == kFalse && StatusIs(phase::kBluePlays)) ComputerTurn();
        return;
    }
    if (Flying != kFalse) return;

    pctField.mousePointer = MousePointer::Custom;
    // Tells the first tick to restart TickCount, and RunTimer that a new flight began.
    JustFired = kTrue;
    shellWrapped_ = false;
    lblStat.Caption = phase::kFired;

    // The shell starts 5 twips above the middle of the firing tank.
    pctField.ScaleMode = ScaleMode::Twips;
    const SpritePicture& tank = IsRedTurn == kTrue ? TankRed : TankBlue;
    ShotX = tank.Left() + tank.Width() / 2;
    ShotY = tank.Top() - 5;
    PlaySound(IsRedTurn == kTrue ? "FireR" : "FireB");
    // ShotX and ShotY stay in twips whatever the scale mode.
    pctField.ScaleMode = ScaleMode::Pixels;

    ShotSpeed = ShotVelocity();
    tmTimer.Enabled = true;
    Flying = kTrue;
}

}  // namespace dunivo
