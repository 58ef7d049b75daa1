// SPDX-License-Identifier: GPL-3.0-or-later
#include "game.h"

namespace dunivo {

std::optional<double> Game::RunTimer(double now) {
    // Inside a wait of a tick no other tick runs; the wake that runs that tick asks again
    // once it returns.
    if (tickRunning_) return std::nullopt;
    for (;;) {
        if (!tmTimer.Enabled) {
            flightSchedule_.Stop();
            return std::nullopt;
        }
        if (!flightSchedule_.Running()) {
            flightSchedule_.Start(now, tmTimer.Interval);
            return flightSchedule_.NextDue();
        }
        if (!flightSchedule_.TakeDueTick(now)) return flightSchedule_.NextDue();
        tmTimer_Timer();
        if (JustFired != kFalse) {
            // The tick that ended the flight fired the next shell (the computer's, or a new
            // game's first) after a wait: that shell's timer was switched on just now, and
            // none of the old flight's backlog is its.
            flightSchedule_.Stop();
            now = svc_.clock.Monotonic();
        }
    }
}

}  // namespace dunivo
