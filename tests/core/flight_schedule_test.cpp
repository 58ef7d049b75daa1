// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "case_name.h"
#include "controls/flight_schedule.h"

namespace dunivo::test {
namespace {

struct Wake {
    double atMs;  // since the schedule's start
    int ticks;    // due by then and not yet run
};

struct ScheduleCase {
    const char* name;
    int intervalMs;
    std::vector<Wake> wakes;
    double nextDueMs;  // after the last wake
};

class Schedule : public ::testing::TestWithParam<ScheduleCase> {};

TEST_P(Schedule, EachWakeTakesTheTicksDueByThen) {
    const ScheduleCase& c = GetParam();
    // A monotonic clock that has run a while, so that its rounding shows in the differences.
    constexpr double kStart = 1000.0;
    FlightSchedule schedule;
    schedule.Start(kStart, c.intervalMs);
    for (const Wake& wake : c.wakes) {
        SCOPED_TRACE(wake.atMs);
        int ran = 0;
        while (schedule.TakeDueTick(kStart + wake.atMs / 1000)) ++ran;
        EXPECT_EQ(ran, wake.ticks);
    }
    ASSERT_TRUE(schedule.NextDue());
    EXPECT_NEAR((*schedule.NextDue() - kStart) * 1000, c.nextDueMs, 1e-6);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(, Schedule, ::testing::Values(
    ScheduleCase{.name = "NothingIsDueAtTheStart",      .intervalMs = 10, .wakes = {{0, 0}},                                     .nextDueMs = 10},
    ScheduleCase{.name = "OnTime",                      .intervalMs = 10, .wakes = {{10, 1}, {20, 1}, {30, 1}},                  .nextDueMs = 40},
    ScheduleCase{.name = "AnEarlyWakeTakesNone",        .intervalMs = 10, .wakes = {{4, 0}, {10, 1}, {19, 0}, {20, 1}},          .nextDueMs = 30},
    // 30 ms on this clock is 29.99999999997.
    ScheduleCase{.name = "LateTicksCaughtUp",           .intervalMs = 10, .wakes = {{30, 3}, {40, 1}},                           .nextDueMs = 50},
    // At 1 ms a tick, each 60 Hz frame runs the sixteen or seventeen due by it.
    ScheduleCase{.name = "OneMillisecondAFrameAtATime", .intervalMs = 1,  .wakes = {{16.7, 16}, {33.4, 17}, {50.1, 17}},         .nextDueMs = 51},
    ScheduleCase{.name = "SlowerThanAFrame",            .intervalMs = 20, .wakes = {{16.7, 0}, {20, 1}, {33.4, 0}, {40, 1}},     .nextDueMs = 60},
    ScheduleCase{.name = "NoIntervalIsOneMillisecond",  .intervalMs = 0,  .wakes = {{3, 3}},                                     .nextDueMs = 4},
    // A quarter of a second late is still flown through, tick by tick...
    ScheduleCase{.name = "AStallUpToAQuarterOfASecond", .intervalMs = 10, .wakes = {{260, 26}, {270, 1}},                        .nextDueMs = 280},
    // ...a longer stall is not: its backlog is dropped, and the schedule starts
    // again with the tick taken then as its first.
    ScheduleCase{.name = "ALongerStallDropsTheBacklog", .intervalMs = 10, .wakes = {{10, 1}, {271, 1}, {280, 0}, {281, 1}},      .nextDueMs = 291},
    ScheduleCase{.name = "ASuspend",                    .intervalMs = 1,  .wakes = {{3600000, 1}, {3600000.5, 0}, {3600001, 1}}, .nextDueMs = 3600002}),
    CaseName());
// clang-format on

TEST(StoppedSchedule, HasNothingDue) {
    FlightSchedule schedule;
    EXPECT_FALSE(schedule.Running());
    EXPECT_FALSE(schedule.TakeDueTick(1000));
    schedule.Start(1000, 10);
    EXPECT_TRUE(schedule.Running());
    schedule.Stop();
    EXPECT_FALSE(schedule.TakeDueTick(1001));
    EXPECT_FALSE(schedule.NextDue());
}

}  // namespace
}  // namespace dunivo::test
