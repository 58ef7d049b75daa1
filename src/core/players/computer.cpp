// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>

#include "game.h"

namespace dunivo {

// Blue's turn in single-player mode. Every bar assignment may fail at the end of its
// range; the correction is then skipped, never clamped, and the next step still runs.
void Game::ComputerTurn() {
    Wait(1);

    if (FirstAim != kFalse) {
        // The first shot of a game comes from the distance between the tanks.
        FirstAim = kFalse;
        const double distance = TankBlue.Left() - TankRed.Left();
        scrAngle.Set(-CInt(distance) / 7);
        if (scrAngle.Value() < -44) scrAngle.Set(scrAngle.Value() / 2);
        scrPower.Set(CInt(distance + 200));
        if (scrPower.Value() > 700)
            scrPower.Set(scrPower.Value() - 90);
        else if (scrPower.Value() > 600)
            scrPower.Set(scrPower.Value() - 70);
        if (scrAngle.Value() > -5) scrPower.Set(500);
        Fire();
        return;
    }

    // Later shots correct the last one from where its shell ended.
    svc_.random.Randomize();
    if (TankBlue.Left() - LastShotX < 26 && scrAngle.Value() < -15) {
        scrAngle.Set(scrAngle.Value() + 7);
        scrPower.Set(scrPower.Value() + 50);
    }
    if (std::abs(TankRed.Top() - LastShotY) < 10 && std::abs(TankRed.Left() - LastShotX) < 23) {
        PlaySound("Bye");
        Wait(1);
        if (TankRed.Left() - LastShotX < 0)
            scrPower.Set(scrPower.Value() + 10);
        else
            scrPower.Set(scrPower.Value() - 10);
        Fire();
        return;
    }
    const int k = static_cast<int>(std::floor(40 * svc_.random.Rnd() + 15));
    if (LastShotX > TankRed.Left())
        scrPower.Set(scrPower.Value() + k);
    else
        scrPower.Set(scrPower.Value() - k);
    Fire();
}

}  // namespace dunivo
