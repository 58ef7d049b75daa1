// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <random>

#include "case_name.h"
#include "digest.h"
#include "net_duel.h"

namespace dunivo::test {
namespace {

using net::Role;

// Plays `turns` turns: the side to play aims a little with keys and bars and fires (or
// starts the next game), now and then the side to play starts a new game, either side
// pauses and resumes a flight, and the host changes its rules on its turn. The two
// machines run their flights at their own Speed, so one lands before the other, and the
// wire delivers only between steps.
struct Scripted {
    NetDuel& duel;
    std::mt19937 rng;
    int flights = 0;

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

    void play(NetMachine& m) {
        if (!m.session.MayAim()) return;
        static constexpr std::int16_t kAimKeys[] = {vk::Left, vk::Right, vk::Up, vk::Down, vk::PageUp, vk::PageDown};
        for (int i = pick(6); i > 0; --i) {
            const std::int16_t key = kAimKeys[pick(6)];
            m.session.Input([&m, key] { m.game.Form_KeyDown(key, 0); });
            m.enter([&m, key] { m.game.Form_KeyUp(key, 0); });
        }
        if (pick(3) == 0) {
            const int angle = pick(181) - 90;
            m.session.Input([&m, angle] { m.game.scrAngle.Set(angle); });
        }
        if (pick(40) == 0) return m.session.Run(net::Command::NewGame, [&m] { m.game.mnuMulti_Click(); });
        if (&m == &duel.host && pick(25) == 0) {
            m.dialogs.script = [this](SetupDialog& dialog) {
                dialog.chkFire.Value = pick(2);
                dialog.Command2_Click();
            };
            m.session.Run(net::Command::Setup, [&m] { m.game.mnuSetup_Click(); });
            m.dialogs.script = nullptr;
        }
        m.session.Input([&m] { m.game.Form_KeyDown(vk::Space, 0); });
        m.enter([&m] { m.game.Form_KeyUp(vk::Space, 0); });
        if (m.game.Flying != kFalse) ++flights;
    }

    void run(int turns) {
        for (int step = 0; step < turns * 400 && flights < turns; ++step) {
            duel.deliver();
            for (NetMachine* m : {&duel.host, &duel.joiner}) {
                if (!m->endings.empty()) return;
                if (m->game.Flying != kFalse) {
                    if (pick(150) == 0) m->session.Run(net::Command::Pause, [m] { m->game.mnuPause_Click(); });
                    if (!m->game.tmTimer.Enabled && pick(3) == 0)
                        m->session.Run(net::Command::Pause, [m] { m->game.mnuPause_Click(); });
                    for (int i = 0; i < 1 + pick(4); ++i) m->wake();
                } else {
                    play(*m);
                }
            }
        }
    }
};

struct DuelCase {
    const char* name;
    std::uint8_t pong;
    std::uint8_t next;
};

class Duel : public testing::TestWithParam<DuelCase> {};

// Many seeded games: both machines always show the same field, pixel for pixel, whenever
// both have settled at the same turn, and the digests they swap after every flight agree.
TEST_P(Duel, BothMachinesPlayTheSameGameFlightAfterFlight) {
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        NetDuel duel(seed, GetParam().pong, GetParam().next);
        duel.joiner.game.Speed = 3;
        duel.joiner.game.tmTimer.Interval = 3;
        ASSERT_TRUE(duel.host.session.Running());
        ASSERT_TRUE(duel.joiner.session.Running());
        EXPECT_TRUE(SameField(duel.host.game, duel.joiner.game));
        EXPECT_EQ(duel.joiner.game.Pong, GetParam().pong);
        EXPECT_EQ(duel.joiner.game.AutoNext, GetParam().next);

        Scripted script{duel, std::mt19937(seed)};
        // More flights than the digests a machine holds: each compared one must go.
        script.run(70);
        // Let both land and settle, then compare what they show.
        for (int i = 0; i < 5000 && (duel.host.game.Flying != kFalse || duel.joiner.game.Flying != kFalse ||
                                     !duel.host.outbox.empty() || !duel.joiner.outbox.empty());
             ++i) {
            duel.deliver();
            duel.host.wake();
            duel.joiner.wake();
        }
        for (NetMachine* m : {&duel.host, &duel.joiner})
            for (const net::Ending& e : m->endings) ADD_FAILURE() << e.text;
        EXPECT_GE(script.flights, 70);
        EXPECT_TRUE(SameField(duel.host.game, duel.joiner.game));
        EXPECT_EQ(net::FieldDigest(duel.host.game), net::FieldDigest(duel.joiner.game));
        EXPECT_EQ(duel.host.game.lblRedScore.Caption, duel.joiner.game.lblRedScore.Caption);
        EXPECT_EQ(duel.host.game.lblBlueScore.Caption, duel.joiner.game.lblBlueScore.Caption);
        // The joiner played by the host's rules and kept its own in its settings.
        EXPECT_EQ(
            duel.joiner.settings.values.count("Settings/Pong") ? duel.joiner.settings.values["Settings/Pong"] : "0",
            "0");
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, Duel,
                         testing::Values(DuelCase{"Plain", 0, 0}, DuelCase{"Pong", 1, 0}, DuelCase{"AutoNext", 0, 1},
                                         DuelCase{"PongAndAutoNext", 1, 1}),
                         CaseName());

}  // namespace
}  // namespace dunivo::test
