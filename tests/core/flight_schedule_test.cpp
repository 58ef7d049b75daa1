// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ballistics/flight_schedule.h"

namespace dunivo::test {
namespace {

struct Timeout {
    double atMs;     // since the schedule's first timeout
    int ticks;       // that it runs
    int endsAt = 0;  // the tick of this timeout that ends the flight, counting from 1; 0 for none
};

struct ScheduleCase {
    const char* name;
    int intervalMs;
    std::vector<Timeout> timeouts;
};

class Schedule : public ::testing::TestWithParam<ScheduleCase> {};

TEST_P(Schedule, RunsTheTicksDueAtEachTimeout) {
    const ScheduleCase& c = GetParam();
    // A monotonic clock that has run a while, so that its rounding shows in the differences.
    constexpr double kStart = 1000.0;
    FlightSchedule schedule(c.intervalMs);
    for (const Timeout& timeout : c.timeouts) {
        SCOPED_TRACE(timeout.atMs);
        int ran = 0;
        schedule.RunDueTicks(kStart + timeout.atMs / 1000, [&] { return ++ran != timeout.endsAt; });
        EXPECT_EQ(ran, timeout.ticks);
    }
}

INSTANTIATE_TEST_SUITE_P(
    , Schedule,
    ::testing::Values(ScheduleCase{"OnTime", 10, {{0, 1}, {10, 1}, {20, 1}, {30, 1}}},
                      // A timeout that comes early still ticks once, and the schedule goes on.
                      ScheduleCase{"Early", 10, {{0, 1}, {4, 1}, {10, 1}, {20, 1}}},
                      // Due ticks count from the moment they are due; 30 ms on this clock is 29.99999999997.
                      ScheduleCase{"LateTicksCaughtUp", 10, {{0, 1}, {30, 3}, {40, 1}}},
                      // A timer that fires slow still gives one tick an interval on average.
                      ScheduleCase{"SlowTimeouts", 10, {{0, 1}, {15, 1}, {30, 2}, {45, 1}, {60, 2}}},
                      // Four at most, and a backlog beyond that is dropped: the schedule starts again.
                      ScheduleCase{"LongStallDropsTheBacklog", 10, {{0, 1}, {100, 4}, {110, 1}, {120, 1}, {150, 3}}},
                      ScheduleCase{"OneMillisecond", 1, {{0, 1}, {1, 1}, {2, 1}, {4, 2}, {4.5, 1}}},
                      ScheduleCase{"NoIntervalIsOneMillisecond", 0, {{0, 1}, {3, 3}}},
                      // The flight ends in the first tick of a late timeout, and a shell fired inside that
                      // tick is a new flight: its ticks are not run back to back with the old one's.
                      ScheduleCase{
                          "ALateTickEndsTheFlight", 10, {{0, 1}, {10, 1}, {40, 1, 1}, {45, 1}, {55, 1}, {75, 2}}},
                      ScheduleCase{"TheFlightEndsInsideACatchUp", 10, {{0, 1}, {30, 2, 2}, {30, 1}, {40, 1}}},
                      // The tick on time that ends a flight, and the next flight's first comes much later.
                      ScheduleCase{"ANewFlightAfterAWait", 10, {{0, 1}, {10, 1, 1}, {1010, 1}, {1020, 1}, {1040, 2}}}),
    [](const ::testing::TestParamInfo<ScheduleCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dunivo::test
