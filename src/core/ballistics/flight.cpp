// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "game.h"

namespace dunivo {

namespace {

// Saturates instead of wrapping round: 40000 becomes 32767.
std::int16_t ToInt16(double value) {
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(CInt(value), std::numeric_limits<std::int16_t>::min(),
                                                              std::numeric_limits<std::int16_t>::max()));
}

// Keeps a flight tick from starting inside another one, whatever the toolkit delivers
// while the tick waits.
class TickGuard {
public:
    explicit TickGuard(bool& running) : running_(running) { running_ = true; }
    // Runs on every way out of the tick, including a ProgramEnded thrown from a wait, so the flag
    // cannot stay set.
    ~TickGuard() { running_ = false; }
    TickGuard(const TickGuard&) = delete;
    TickGuard& operator=(const TickGuard&) = delete;

private:
    bool& running_;
};

}  // namespace

// Takes pixels, so the field has to be in pixel scale. It leaves the fill colour green again, as
// the other drawing steps here do.
void Game::Crater(double px, double py) {
    pctField.FillColor = kSkyCyan;
    pctField.Circle(px, py, 10, kSkyCyan);
    pctField.FillColor = kGroundGreen;
}

// Must run before the turn changes, since IsRedTurn names the shooter and so the target. The
// distance is signed: a shell ending at 300 with the target's middle at 320 gives -20. The count
// rises even when two shots end alike.
void Game::RecordShot(ShotResult::End end, double px) {
    const SpritePicture& target = IsRedTurn != kFalse ? TankBlue : TankRed;
    LastShot = {end, IsRedTurn == kFalse, shellWrapped_, px - (target.Left() + target.Width() / 2), LastShot.count + 1};
}

void Game::tmTimer_Timer() {
    if (Flying == kFalse || tickRunning_) return;
    TickGuard guard(tickRunning_);

    pctField.ScaleMode = ScaleMode::Twips;
    pctField.FillColor = kSkyCyan;
    pctField.Circle(ShotX, ShotY, 7, kSkyCyan);
    // A tick moves the shell by a fifth of its speed. Y grows downward, so a rising shell is
    // subtracted: at speed 100 it climbs 20 twips, then gravity leaves 90 and the next tick climbs
    // 18.
    ShotX += ShotSpeed.X / 5;
    ShotY -= ShotSpeed.Y / 5;
    pctField.FillColor = kShellRed;
    pctField.Circle(ShotX, ShotY, 7, kShellRed);
    pctField.FillColor = kGroundGreen;
    ShotSpeed.Y -= 10;

    if (IsRedTurn == kFalse) {
        LastShotX = ToInt16(ShotX / 15);
        LastShotY = ToInt16(ShotY / 15);
    }

    const double W = pctField.Width();
    const double H = pctField.Height();
    auto end = ShotResult::End::Landed;
    // W is in pixels and ShotX in twips, 15 to the pixel. A wrapped shell lands exactly on the far
    // edge, 634 * 15 = 9510, which the strict test below does not wrap back.
    if (ShotX < 0) {
        if (Pong != 0) {
            ShotX = W * 15;
            shellWrapped_ = true;
        } else {
            StopFlight = kTrue;
            end = ShotResult::End::LeftAtLeft;
        }
    }
    if (ShotX / 15 > W) {
        if (Pong != 0) {
            ShotX = 0;
            shellWrapped_ = true;
        } else {
            StopFlight = kTrue;
            end = ShotResult::End::LeftAtRight;
        }
    }
    // No test at the top: a shell may leave the field upward and fall back into it.
    if (ShotY / 15 > H) StopFlight = kTrue;

    pctField.ScaleMode = ScaleMode::Pixels;
    const double px = ShotX / 15;
    const double py = ShotY / 15;
    // Read before TankFresh redraws the tanks, so the checks below judge the field as the shell
    // met it.
    const std::array<std::int32_t, 5> probes{pctField.Point(px, py + 4), pctField.Point(px, py - 4),
                                             pctField.Point(px + 4, py), pctField.Point(px - 4, py),
                                             pctField.Point(px, py - 3)};
    auto seen = [&probes](Colour colour) {
        return std::find(probes.begin(), probes.end(), static_cast<std::int32_t>(colour)) != probes.end();
    };

    if (JustFired != kFalse) {
        TickCount = 0;
        JustFired = kFalse;
    }
    if (TickCount < std::numeric_limits<std::int16_t>::max()) ++TickCount;

    TankFresh();

    // A tank counts as hit only once the shell is well away from the barrel it left.
    const bool hitCounts = TickCount > 10 && CInt(std::abs(ShotSpeed.Y)) != 10;
    bool destroyed = false;
    auto destroy = [&](Flag redKill) {
        Crater(px, py);
        KillTank(redKill);
        StopFlight = kTrue;
        SetStatus(phase::kPressSpace, kBlack);
        destroyed = true;
    };
    // Ground comes first: a shell touching both ground and a tank only makes a crater. A tank
    // touched too early, before the 11th tick for one, is ignored and the flight goes on.
    if (seen(kGroundGreen)) {
        StopFlight = kTrue;
        PlaySound("EarthQ");
        Crater(px, py);
    } else if (seen(kPureBlue)) {
        if (hitCounts) destroy(kFalse);
    } else if (seen(kPureRed)) {
        if (hitCounts) destroy(kTrue);
    } else {
        // Flash skips its flood fill while NoFill is set, from the next TankFresh on.
        NoFill = seen(kNearCyan) ? kTrue : kFalse;
    }

    if (StopFlight != kFalse) {
        // Cleared before anything below can fire again: Fire ignores a shot while Flying is set,
        // and clearing later would stop the new shell.
        tmTimer.Enabled = false;
        Flying = kFalse;
        StopFlight = kFalse;
        pctField.mousePointer = MousePointer::Arrow;
        if (destroyed && AutoNext == 1) {
            // This caption is what sends Fire into its new game branch.
            lblStat.Caption = phase::kPatience;
            Wait(1);
            Fire();
        }
        if (destroyed) return;
        RecordShot(end, px);
        SetupTurn(Not(IsRedTurn));
        // Wipes the shell's last dot too; the tanks are redrawn afterwards in case the crater cut
        // into them.
        Crater(px, py);
        TankFresh();
    }

    if (TwoPlayers == kFalse && StatusIs(phase::kBluePlays)) ComputerTurn();
}

}  // namespace dunivo
