// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdlib>
#include <string>

#include "game.h"

namespace dunivo {

void Game::SetupTurn(Flag RedTurn) {
    IsRedTurn = RedTurn;
    // Copied before either bar moves: the angle bar's change handler stores the old power
    // into the new side's record, and the power must come from the copy.
    const AimData aim = RedTurn != kFalse ? RedAim : BlueAim;
    if (RedTurn != kFalse)
        SetStatus(phase::kRedPlays, kPureRed);
    else
        SetStatus(phase::kBluePlays, kPureBlue);
    scrAngle.Set(aim.Angle);
    scrPower.Set(aim.Power);
}

void Game::SetData() {
    if (Flying != kFalse) return;
    const AimData bars{static_cast<std::int16_t>(scrAngle.Value()), static_cast<std::int16_t>(scrPower.Value())};
    if (IsRedTurn == kTrue)
        RedAim = bars;
    else
        BlueAim = bars;
    TankFresh();
}

void Game::scrAngle_Change() {
    lblAng.Caption = std::to_string(90 - std::abs(scrAngle.Value()));
    SetData();
}

void Game::scrPower_Change() {
    lblPow.Caption = std::to_string(scrPower.Value());
    SetData();
}

}  // namespace dunivo
