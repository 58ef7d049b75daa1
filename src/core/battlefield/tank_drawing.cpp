// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>

#include "game.h"

namespace dunivo {

void Game::TankFresh() {
    Flash(TankRed);
    Flash(TankBlue);

    auto draw = [this](const SpritePicture& tank, Colour colour, const AimData& aim) {
        SpotX = tank.Left() + tank.Width() / 2;
        SpotY = tank.Top() + tank.Height() / 2;
        pctField.ForeColor = colour;
        pctField.BitBlt(CInt(tank.Left()), CInt(tank.Top()), CInt(tank.Width()), CInt(tank.Height()), tank.Image());
        DrawTank(aim.Angle, 10);
    };
    draw(TankRed, kPureRed, RedAim);
    draw(TankBlue, kPureBlue, BlueAim);

    // The power is read after the angle bar is set: its change handler may have stored
    // a new pair into the record.
    scrAngle.Set((IsRedTurn == kTrue ? RedAim : BlueAim).Angle);
    scrPower.Set((IsRedTurn == kTrue ? RedAim : BlueAim).Power);
}

void Game::DrawTank(std::int16_t Angle, std::int16_t Length) {
    const double dx = SinDeg(Angle) * Length;
    const double dy = CosDeg(Angle) * Length;
    pctField.Line(SpotX, SpotY, SpotX + dx, SpotY - dy);
}

void Game::Flash(const SpritePicture& Obj) {
    const int x = static_cast<int>(std::floor(Obj.Left() + 2));
    const int y = static_cast<int>(std::floor(Obj.Top() + 2));
    pctField.FillColor = kSkyCyan;
    // Bounded by the ground as well as the sky: where a shell's pixels bridge a tank and
    // the ground, a fill bounded by sky alone would turn the whole ground into sky.
    if (NoFill == kFalse) pctField.FloodFill(x, y, {kSkyCyan, kGroundGreen});
    pctField.FillColor = kGroundGreen;
}

}  // namespace dunivo
