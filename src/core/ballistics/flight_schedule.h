// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>

namespace dunivo {

// The pace of one flight's ticks on the game's clock. The event loop fires a 1 ms timer late
// now and then; each timeout runs the ticks that have come due since, a few at most, so that
// a shell keeps the pace its speed setting promises. A schedule counts one flight and ends
// with it: the next flight's ticks are counted from its own first timeout.
class FlightSchedule {
public:
    explicit FlightSchedule(int intervalMs);

    // A timeout of the flight timer at `now` (seconds on the monotonic clock). Runs `tick`
    // once, then again while ticks are due, four at most; a backlog beyond that is dropped.
    // `tick` runs one tick of the flight and says whether the flight goes on: once it says
    // no, this timeout runs no more, and the next one starts counting anew. A tick that ends
    // the flight may replace the schedule with a new one (the front end shows the game's state
    // in a wait), which the run then leaves as new.
    void RunDueTicks(double now, const std::function<bool()>& tick);

private:
    long long intervalUs_;
    std::optional<double> start_;  // the first timeout on the schedule, none before or after a flight
    long long ran_ = 0;            // ticks run since `start_`, counting the one at it
};

}  // namespace dunivo
