// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/flight_schedule.h"

#include <algorithm>
#include <cmath>

namespace dunivo {

namespace {

// A backlog older than this is a stall, not lateness: a quarter of a second of flight at
// once would be a jump the player sees, and at 1 ms a tick it is 250 ticks already.
constexpr long long kLongestStallUs = 250'000;

}  // namespace

void FlightSchedule::Start(double now, int intervalMs) {
    intervalUs_ = 1000LL * std::max(intervalMs, 1);
    start_ = now;
    ran_ = 0;
}

bool FlightSchedule::TakeDueTick(double now) {
    if (!start_) return false;
    // In whole microseconds, so that the clock's rounding cannot lose a tick that is due.
    const long long elapsedUs = std::llround((now - *start_) * 1e6);
    const long long due = elapsedUs / intervalUs_;
    if (ran_ >= due) return false;
    if (elapsedUs - (ran_ + 1) * intervalUs_ > kLongestStallUs) {
        // The tick taken now counts as due now, so the next one is an interval away.
        start_ = now - static_cast<double>(intervalUs_) / 1e6;
        ran_ = 0;
    }
    ++ran_;
    return true;
}

std::optional<double> FlightSchedule::NextDue() const {
    if (!start_) return std::nullopt;
    return *start_ + static_cast<double>((ran_ + 1) * intervalUs_) / 1e6;
}

}  // namespace dunivo
