// SPDX-License-Identifier: GPL-3.0-or-later
// Plays seeded single-player games in which red never aims and never fires: each of its
// turns is handed straight back to the computer, as if red's shell had landed harmlessly.
// Counts the computer's shots until red is destroyed and prints how they spread.
//
//     dunivo-accuracy [games] [seed]      (defaults: 1000 games, seed 1)

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "game.h"
#include "harness.h"

namespace {

using dunivo::Game;
using dunivo::kFalse;
using dunivo::kTrue;

constexpr int kMaxShots = 200;
// A flight lasts a few hundred ticks at most; this only stops a broken one.
constexpr int kMaxTicksPerFlight = 20000;

enum class Outcome { RedDestroyed, BlueDestroyedItself, OutOfShots, FlightDidNotEnd };

struct Result {
    Outcome outcome = Outcome::OutOfShots;
    int shots = 0;
};

Result PlayOne(std::uint32_t seed) {
    dunivo::test::Harness h(seed);
    Game& game = h.game;
    game.Enter([&] { game.Form_Load(); });
    for (int shots = 1; shots <= kMaxShots; ++shots) {
        // The end of red's flight would do the same: blue's turn, then the computer's.
        game.Enter([&] {
            game.SetupTurn(kFalse);
            game.ComputerTurn();
        });
        h.runTimer(kMaxTicksPerFlight);
        if (game.tmTimer.Enabled) return {Outcome::FlightDidNotEnd, shots};
        if (game.StatusIs(dunivo::phase::kPressSpace))
            return {game.LastLoser == kTrue ? Outcome::RedDestroyed : Outcome::BlueDestroyedItself, shots};
    }
    return {Outcome::OutOfShots, kMaxShots};
}

bool ParseCount(const char* text, unsigned long max, unsigned long& value) {
    char* end = nullptr;
    const unsigned long parsed = std::strtoul(text, &end, 10);
    if (end == text || *end != '\0' || text[0] == '-' || parsed > max) return false;
    value = parsed;
    return true;
}

// Games share nothing, so they run on every core; each one's seed fixes its result, and
// the results are kept in seed order, so the figures do not depend on the thread count.
std::vector<Result> PlayAll(std::uint32_t firstSeed, unsigned long games) {
    std::vector<Result> results(games);
    std::atomic<unsigned long> next{0};
    auto work = [&] {
        for (unsigned long i = next++; i < games; i = next++)
            results[i] = PlayOne(static_cast<std::uint32_t>(firstSeed + i));
    };
    const unsigned long threads = std::clamp<unsigned long>(std::thread::hardware_concurrency(), 1, games);
    std::vector<std::thread> pool;
    for (unsigned long t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& thread : pool) thread.join();
    return results;
}

double Percent(int part, int whole) { return whole == 0 ? 0.0 : 100.0 * part / whole; }

}  // namespace

int main(int argc, char** argv) {
    unsigned long games = 1000;
    unsigned long seed = 1;
    if (argc > 3 || (argc > 1 && (!ParseCount(argv[1], 10'000'000, games) || games == 0)) ||
        (argc > 2 && !ParseCount(argv[2], UINT32_MAX, seed))) {
        std::fprintf(stderr, "usage: %s [games] [seed]\n", argv[0]);
        return 2;
    }

    std::vector<int> wins;  // shots needed, one entry per destroyed red tank
    int selfHits = 0;
    int outOfShots = 0;
    int brokenFlights = 0;
    for (const Result& result : PlayAll(static_cast<std::uint32_t>(seed), games)) {
        switch (result.outcome) {
        case Outcome::RedDestroyed: wins.push_back(result.shots); break;
        case Outcome::BlueDestroyedItself: ++selfHits; break;
        case Outcome::OutOfShots: ++outOfShots; break;
        case Outcome::FlightDidNotEnd: ++brokenFlights; break;
        }
    }

    const int total = static_cast<int>(games);
    std::printf("games %d, seeds %lu..%lu\n", total, seed, seed + games - 1);
    std::printf("red destroyed: %zu (%.1f%%), blue destroyed itself: %d, red still standing after %d shots: %d\n",
                wins.size(), Percent(static_cast<int>(wins.size()), total), selfHits, kMaxShots, outOfShots);
    if (brokenFlights > 0) std::printf("flights that did not end: %d\n", brokenFlights);
    if (!wins.empty()) {
        std::sort(wins.begin(), wins.end());
        double sum = 0;
        for (int shots : wins) sum += shots;
        const std::size_t n = wins.size();
        const double median = n % 2 == 1 ? wins[n / 2] : (wins[n / 2 - 1] + wins[n / 2]) / 2.0;
        std::printf("shots to destroy red: mean %.2f, median %.1f, min %d, max %d\n", sum / n, median, wins.front(),
                    wins.back());
    }
    for (int within : {1, 3, 5, 10}) {
        const auto count = std::count_if(wins.begin(), wins.end(), [within](int shots) { return shots <= within; });
        std::printf("won within %2d shots: %5.1f%% of games\n", within, Percent(static_cast<int>(count), total));
    }
    return brokenFlights > 0 ? 1 : 0;
}
