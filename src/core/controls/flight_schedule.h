// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

namespace dunivo {

// The pace of a flight's ticks on the game's clock: an accumulator of the time since the
// flight timer was switched on, in steps of its interval. The front end wakes the game when
// it can (once a frame, or later); each wake runs every tick that has come due since, so a
// shell keeps the pace its speed setting promises however the wakes fall.
class FlightSchedule {
public:
    // Counts ticks from `now`, one every `intervalMs` (1 ms at least); the first is due one
    // interval from now.
    void Start(double now, int intervalMs);
    void Stop() { start_.reset(); }
    bool Running() const { return start_.has_value(); }

    // Whether a tick is due by `now`; if so, it counts as run. After a long stall (a suspend,
    // a debugger) the backlog is dropped rather than flown through: the tick taken then is
    // the first of a schedule that starts again at `now`.
    bool TakeDueTick(double now);
    // When the next tick is due, on the monotonic clock; none while stopped.
    std::optional<double> NextDue() const;

private:
    long long intervalUs_ = 1000;
    std::optional<double> start_;  // the moment the timer was switched on; none while it is off
    long long ran_ = 0;            // ticks run since `start_`
};

}  // namespace dunivo
