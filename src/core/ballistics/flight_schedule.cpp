// SPDX-License-Identifier: GPL-3.0-or-later
#include "ballistics/flight_schedule.h"

#include <algorithm>
#include <cmath>

namespace dunivo {

namespace {

constexpr int kMostTicksAtOnce = 4;

}  // namespace

FlightSchedule::FlightSchedule(int intervalMs) : intervalUs_(1000LL * std::max(intervalMs, 1)) {}

void FlightSchedule::RunDueTicks(double now, const std::function<bool()>& tick) {
    if (!start_) {
        start_ = now;
        ran_ = 0;
    }
    // In whole microseconds, so that the clock's rounding cannot lose a tick that is due.
    const long long due = std::llround((now - *start_) * 1e6) / intervalUs_ + 1;
    int ticks = 0;
    do {
        ++ran_;
        ++ticks;
        if (!tick()) {
            // A shell fired inside that tick is a new flight: none of this one's backlog is its.
            start_.reset();
            return;
        }
    } while (ran_ < due && ticks < kMostTicksAtOnce);
    if (ran_ < due) {
        // Too far behind: the schedule starts again with the tick just run as its first.
        start_ = now;
        ran_ = 1;
    }
}

}  // namespace dunivo
