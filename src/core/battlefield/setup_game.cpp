// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>

#include "game.h"

namespace dunivo {

// Starts a new game by building the battlefield and resetting both aims, then gives red the first
// turn. The tanks are placed first, because the ground line bends to meet their feet. That line
// has to be complete before the area under it is filled, and only then is the sky cleared around
// the tanks.
void Game::SetupGame() {
    lblStat.Caption = phase::kRedPlays;
    IsRedTurn = kTrue;
    ++GamesStarted;

    ReseedRandom();
    pctField.DrawWidth = 15;
    svc_.random.Randomize();

    const double W = pctField.Width();
    const double H = pctField.Height();
    const double r1 = svc_.random.Rnd();
    const double r2 = svc_.random.Rnd();
    const double r3 = svc_.random.Rnd();
    const double r4 = svc_.random.Rnd();
    TankRed.Move(15 + 290 * r1, H - 190 * r3 - 40);
    TankBlue.Move(W - 300 * r2 - 15, H - 190 * r4 - 40);

    pctField.SetBackColor(kSkyCyan);
    pctField.ForeColor = kGroundGreen;

    // The terrain: a thick polyline from the left edge to beyond the right one, which
    // detours to the foot of each tank on its way.
    double x = 0;
    double y = TankRed.Top();
    const SpritePicture* nextTank = &TankRed;
    bool blueDone = false;
    for (;;) {
        const double rx = svc_.random.Rnd();
        const double ry = svc_.random.Rnd();
        double y2 = H - 200 * ry - 30;
        // Limits the slope: from y 300, a random 250 is more than 25 away and becomes 285.
        if (std::abs(y2 - y) > 25) y2 = y2 > y ? y + 15 : y - 15;
        double x2 = x + 10 + rx;

        // Changes the walk's own variables: the line is brought to the tank's foot, and the next
        // segment runs beneath it to 15 past its right side.
        auto approach = [&](const SpritePicture& tank) {
            const double foot = tank.Top() + tank.Height();
            pctField.Line(x, y, tank.Left() - 13, foot);
            x = tank.Left();
            y = foot;
            x2 = tank.Left() + tank.Width() + 15;
            y2 = foot + 10;
        };
        if (x2 + 35 > nextTank->Left()) {
            if (nextTank == &TankRed) {
                nextTank = &TankBlue;
                approach(TankRed);
            } else if (!blueDone) {
                approach(TankBlue);
                blueDone = true;
            }
        }
        pctField.Line(x2, y2, x, y);
        // Leaves only after a segment has passed the right edge, so the line has no gap there for
        // the fill to escape through.
        if (x2 > W) break;
        x = x2;
        y = y2;
    }

    pctField.DrawWidth = 2;
    pctField.ForeColor = kSkyCyan;
    pctField.FloodFill(1, CInt(H - 1), {kGroundGreen});
    for (const SpritePicture* tank : {&TankRed, &TankBlue}) {
        pctField.Box(tank->Left() - 5, tank->Top() - 300, tank->Left() + tank->Width() + 5,
                     tank->Top() + tank->Height(), pctField.ForeColor);
    }

    scrAngle.Set(30);
    scrPower.Set(400);
    // Set after the bars, whose change handlers may store into these records. Blue's -30 mirrors
    // red's 30 and leans its barrel left.
    RedAim = {30, 400};
    BlueAim = {-30, 400};
    TankFresh();
    SetupTurn(kTrue);
    FirstAim = kTrue;
}

}  // namespace dunivo
