// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "harness.h"

namespace dunivo::test {
namespace {

TEST(Utilities, SinDegAndCosDegTakeDegrees) {
    struct Case {
        double angle, sin, cos;
    };
    for (const Case c : {Case{0, 0, 1}, Case{30, 0.5, std::sqrt(3.0) / 2}, Case{45, std::sqrt(0.5), std::sqrt(0.5)},
                         Case{90, 1, 0}, Case{-90, -1, 0}, Case{180, 0, -1}, Case{-30, -0.5, std::sqrt(3.0) / 2}}) {
        EXPECT_NEAR(Game::SinDeg(c.angle), c.sin, 1e-14) << c.angle;
        EXPECT_NEAR(Game::CosDeg(c.angle), c.cos, 1e-14) << c.angle;
    }
    EXPECT_EQ(Game::SinDeg(90), 1.0);
}

// Flights repeat the game's own numbers to the last bit: pi is the 15-digit literal, whose
// shortfall shows at 180 and 90 degrees, and pi / 180 is formed before the angle multiplies
// it, which rounds 86 degrees differently from the other order.
TEST(Utilities, SinDegAndCosDegKeepTheGamesPiAndItsRounding) {
    EXPECT_NEAR(Game::SinDeg(180), 3.2310891488651735e-15, 1e-18);
    EXPECT_NEAR(Game::CosDeg(90), 1.6155445744325867e-15, 1e-18);
    EXPECT_EQ(Game::SinDeg(86), 0.9975640502598242);
    EXPECT_EQ(Game::CosDeg(86), 0.069756473744126787);
}

// Only True (-1) is red's turn: a flag that was set some other way still means blue.
TEST(Utilities, ShotVelocityTakesTheAimOfTheSideToPlay) {
    Harness h;
    Game& g = h.game;
    g.RedAim = {0, 400};
    g.BlueAim = {-30, 400};
    for (const Flag turn : {Flag{-1}, Flag{0}, Flag{1}, Flag{2}, Flag{-2}, Flag{32767}, Flag{-32768}}) {
        g.IsRedTurn = turn;
        const Vector v = g.ShotVelocity();
        if (turn == kTrue) {
            EXPECT_EQ(v.X, 0.0);
            EXPECT_EQ(v.Y, 400.0);
        } else {
            EXPECT_NEAR(v.X, -400 * 0.5, 1e-9) << turn;
            EXPECT_NEAR(v.Y, 400 * std::sqrt(3.0) / 2, 1e-9) << turn;
        }
    }
}

TEST(Utilities, ReseedRandomReseedsAsOftenAsSecondsAndMinutesDiffer) {
    struct Case {
        TimeOfDay time;
        int reseeds;
    };
    for (const Case c : {Case{{12, 34, 34}, 0}, Case{{12, 10, 50}, 40}, Case{{12, 59, 0}, 59}, Case{{0, 0, 59}, 59},
                         Case{{23, 1, 0}, 1}}) {
        Harness h;
        h.clock.timeOfDay = c.time;
        h.game.ReseedRandom();
        EXPECT_EQ(h.random.reseeds, c.reseeds) << c.time.hour << ":" << c.time.minute << ":" << c.time.second;
        EXPECT_EQ(h.random.draws, 0);
    }
}

TEST(Utilities, PlaySoundPlaysTheNamedWavFromTheProgramFolder) {
    Harness h;
    h.game.PlaySound("FireR");
    h.game.PlaySound("EarthQ");
    EXPECT_EQ(h.sound.played, (std::vector<std::string>{"/game/FireR.WAV", "/game/EarthQ.WAV"}));
}

TEST(Utilities, WaitLetsTheWindowRunUntilTheDeadline) {
    Harness h;
    const double start = h.clock.now;
    double ranAt = 0;
    bool lateRan = false;
    h.pump.at(start + 1, [&] { ranAt = h.clock.now; });
    h.pump.at(start + 3, [&] { lateRan = true; });
    h.game.Wait(2);
    EXPECT_EQ(ranAt, start + 1);
    EXPECT_FALSE(lateRan);
    EXPECT_EQ(h.clock.now, start + 2);
    // It blocks in the event loop until the deadline instead of polling it.
    EXPECT_EQ(h.pump.deadlines, std::vector<double>{start + 2});
}

TEST(Utilities, WaitEndsOnTimeAcrossMidnight) {
    Harness h;
    h.clock.timeOfDay = {23, 59, 59};
    const double start = h.clock.now;
    h.pump.at(start + 1, [&] { h.clock.timeOfDay = {0, 0, 0}; });
    h.game.Wait(2);
    EXPECT_EQ(h.clock.now, start + 2);
}

// A real event loop returns after each event it handled, long before the deadline.
class ImpatientPump : public EventPump {
public:
    explicit ImpatientPump(FakeClock& clock) : clock_(clock) {}
    std::vector<double> deadlines;
    void PumpUntil(double deadline) override {
        deadlines.push_back(deadline);
        clock_.now = std::min(deadline, clock_.now + 0.5);
    }

private:
    FakeClock& clock_;
};

TEST(Utilities, WaitPumpsAgainWhenThePumpReturnsEarly) {
    Harness h;
    ImpatientPump pump(h.clock);
    Game g{Services{h.clock, h.random, h.sound, h.settings, pump, h.messages, h.dialogs, h.program}};
    const double start = h.clock.now;
    g.Wait(2);
    EXPECT_EQ(h.clock.now, start + 2);
    EXPECT_EQ(pump.deadlines, std::vector<double>(4, start + 2));
}

// Ending the program from inside a wait (the menu's End, run by the pump) must stop the
// handler that waits: nothing after the wait runs, and the entry swallows the unwinding.
TEST(Utilities, WaitUnwindsOnceTheProgramHasEnded) {
    for (const bool throughEntry : {true, false}) {
        SCOPED_TRACE(throughEntry ? "End delivered through an entry" : "End called straight from the pump");
        Harness h;
        Game& g = h.game;
        h.pump.duringNextWait([&] {
            if (throughEntry)
                g.Enter([&] { g.mnuEnd_Click(); });
            else
                g.mnuEnd_Click();
        });
        bool after = false;
        EXPECT_NO_THROW(g.Enter([&] {
            g.Wait(2);
            after = true;
        }));
        EXPECT_FALSE(after);
        EXPECT_TRUE(g.Ended());
        EXPECT_EQ(h.program.ends, 1);

        // A wait that starts after the end does not let the window run at all.
        const int pumps = h.pump.pumps;
        EXPECT_THROW(g.Wait(1), ProgramEnded);
        EXPECT_EQ(h.pump.pumps, pumps);
    }
}

}  // namespace
}  // namespace dunivo::test
