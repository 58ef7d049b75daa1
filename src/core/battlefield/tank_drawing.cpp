// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <array>
#include <cmath>

#include "game.h"

namespace dunivo {

namespace {

constexpr std::int16_t kBarrelLength = 10;

// The whole pixels that cover [left, right] x [top, bottom], and the ring round them that
// a fill looks at before it stops.
PixelRect WithRing(double left, double top, double right, double bottom) {
    return {static_cast<int>(std::floor(left)) - 1, static_cast<int>(std::floor(top)) - 1,
            static_cast<int>(std::ceil(right)) + 2, static_cast<int>(std::ceil(bottom)) + 2};
}

}  // namespace

// A drawing of the tanks erases whatever its fills reach from the two tanks, then puts the
// same sprites and barrels in the same places. Made onto pixels where the tanks already
// stand as it draws them, it leaves nothing for a later fill to reach but what it draws
// again: any pixel a fill could reach then, through the same tanks, this one reached and
// erased. So once the tanks have been drawn twice running from the same places, angles,
// pen and fill flag, with nothing drawn since the first into either tank's reach (every
// pixel its drawing writes, with the ring round them where a fill stops), drawing them
// again would change nothing, and is left out until something draws there or they move.
void Game::TankFresh() {
    auto aimFrom = [this](const SpritePicture& tank, Colour colour) {
        SpotX = tank.Left() + tank.Width() / 2;
        SpotY = tank.Top() + tank.Height() / 2;
        pctField.ForeColor = colour;
    };
    // Draws one tank and returns its reach.
    auto draw = [&](const SpritePicture& tank, Colour colour, const AimData& aim) {
        aimFrom(tank, colour);
        const int left = CInt(tank.Left());
        const int top = CInt(tank.Top());
        const int width = CInt(tank.Width());
        const int height = CInt(tank.Height());
        pctField.BitBlt(left, top, width, height, tank.Image());
        DrawTank(aim.Angle, kBarrelLength);

        // The fill starts inside the sprite's place. The barrel lies in a box round the spot,
        // widened by its pen; the half pixel an even pen is moved up and left by stays within
        // the whole pixel the box is rounded out to.
        PixelRect reach = WithRing(left, top, left + width - 1, top + height - 1);
        const double scale = pctField.Scale();
        const double x = SpotX / scale;
        const double y = SpotY / scale;
        const double r = kBarrelLength / scale + std::max(pctField.DrawWidth, 1) / 2.0;
        reach.unite(WithRing(x - r, y - r, x + r, y + r));
        return reach;
    };

    const TankDrawing drawing{
        .scale = pctField.Scale(),
        .drawWidth = pctField.DrawWidth,
        .noFill = NoFill,
        .redLeft = TankRed.Left(),
        .redTop = TankRed.Top(),
        .blueLeft = TankBlue.Left(),
        .blueTop = TankBlue.Top(),
        .redAngle = RedAim.Angle,
        .blueAngle = BlueAim.Angle,
    };
    // Whether the tanks stand where and as this drawing draws them.
    const bool again = !RedrawTanksAlways && tanksDrawn_ && tanksDrawn_->from == drawing && !pctField.WatchedTouched();
    if (again && tanksDrawn_->settled) {
        // What the drawing leaves besides pixels: blue's barrel spot and colour, and the
        // fill colour Flash puts back.
        aimFrom(TankBlue, kPureBlue);
        pctField.FillColor = kGroundGreen;
    } else {
        std::array<PixelRect, WriteWatch::kBoxes> reach;
        Flash(TankRed);
        Flash(TankBlue);
        reach[0] = draw(TankRed, kPureRed, RedAim);
        reach[1] = draw(TankBlue, kPureBlue, BlueAim);
        tanksDrawn_ = TanksDrawn{drawing, again};
        pctField.Watch(reach);
    }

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
