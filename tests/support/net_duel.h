// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "game.h"
#include "harness.h"
#include "own_rules_store.h"
#include "session.h"
#include "shared_random.h"

namespace dunivo::test {

// One machine of a network game on fake services: its game, its session, and the lines its
// peer sent that the "network" has not delivered yet.
struct NetMachine {
    NetMachine(net::Role role, std::uint32_t seed, std::uint64_t gameSeed)
        : own(seed),
          shared(own),
          store(settings),
          game(Services{clock, shared, sound, store, pump, messages, dialogs, program}),
          session(game, shared, store, role,
                  {.enter = [this](const std::function<void()>& entry) { enter(entry); },
                   .idle = [this] { return depth == 0; },
                   .send = [this](const std::string& line) { outbox.push_back(line); },
                   .ended = [this](const net::Ending& ending) { endings.push_back(ending); }},
                  gameSeed) {}

    FakeClock clock;
    SeededRandom own;
    net::SharedRandom shared;
    FakeSound sound;
    MemorySettings settings;
    net::OwnRulesStore store;
    FakePump pump{clock};
    FakeMessages messages;
    FakeDialogs dialogs;
    FakeProgram program;
    Game game;
    net::Session session;
    int depth = 0;
    std::deque<std::string> outbox;
    std::vector<net::Ending> endings;

    // As the window runs an entry: the game, then the session at the top level.
    void enter(const std::function<void()>& entry) {
        ++depth;
        game.Enter(entry);
        --depth;
        if (depth == 0) session.Settle();
    }
    // One wake of the flight timer at the moment its next tick is due; false when none is.
    bool wake() {
        std::optional<double> due;
        enter([&] { due = game.RunTimer(clock.now); });
        if (!due) return false;
        clock.now = std::max(clock.now, *due);
        enter([&] { game.RunTimer(clock.now); });
        return true;
    }
};

// Whether two games show the same field, pixel for pixel.
inline bool SameField(const Game& a, const Game& b) {
    return std::equal(a.pctField.Bits(), a.pctField.Bits() + Game::kFieldWidth * Game::kFieldHeight, b.pctField.Bits(),
                      [](std::uint32_t x, std::uint32_t y) { return (x & 0xffffffu) == (y & 0xffffffu); });
}

// Two machines and the wire between them, which delivers what one sent when the test says.
struct NetDuel {
    explicit NetDuel(std::uint32_t seed, std::uint8_t pong = 0, std::uint8_t next = 0)
        : host(net::Role::Host, seed, 0x5eed0000u + seed), joiner(net::Role::Joiner, seed * 7 + 1, 0) {
        host.settings.values["Settings/Pong"] = std::to_string(pong);
        host.settings.values["Settings/Next"] = std::to_string(next);
        for (NetMachine* m : {&host, &joiner}) m->game.Enter([m] { m->game.Form_Load(); });
        joiner.session.Open();
        deliver();
        deliver();
    }
    NetMachine host;
    NetMachine joiner;

    // Hands every line sent so far to the other side, in order.
    void deliver() {
        for (auto [from, to] : {std::pair{&host, &joiner}, std::pair{&joiner, &host}}) {
            std::deque<std::string> lines = std::move(from->outbox);
            from->outbox.clear();
            for (const std::string& line : lines) to->session.Received(line);
        }
    }
};

}  // namespace dunivo::test
