// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the game's hot paths, each also given as a ratio to copying the whole field
// image once, measured in the same run: the ratio holds on a noisy machine where the
// absolute figures wander. Run: build/bin/dunivo-bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "harness.h"

namespace {

using dunivo::Game;
using dunivo::kFalse;
using dunivo::kTrue;
using dunivo::test::Harness;

// A two-player game on a fresh field with red to play: the end of a flight then passes
// the turn without starting the computer's.
struct Field {
    Harness h{7};
    Field() {
        h.game.Form_Load();
        h.game.TwoPlayers = kTrue;
    }
};

void BM_FieldCopy(benchmark::State& state) {
    Field f;
    const std::uint32_t* bits = f.h.game.pctField.Bits();
    const std::size_t size = static_cast<std::size_t>(Game::kFieldWidth) * Game::kFieldHeight;
    std::vector<std::uint32_t> copy(size);
    for (auto _ : state) {
        std::copy(bits, bits + size, copy.begin());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FieldCopy);

// A tick as the game runs it: a landscape from SetupGame, both tanks drawn, the shell fired
// from red's tank, and the changes taken once a frame (every 16 ticks at Speed 1) as the
// screen takes them. The shell is put back each tick, so the flight never ends: in open sky
// high above the middle, or skimming 8 px over the ground between the tanks.
void FlightTick(benchmark::State& state, bool nearGround) {
    Field f;
    Game& g = f.h.game;
    const int x = static_cast<int>((g.TankRed.Left() + g.TankBlue.Left()) / 2);
    int y = 20;
    if (nearGround) {
        while (g.pctField.PixelAt(x, y) != dunivo::kGroundGreen) ++y;
        y -= 8;
    }
    g.Fire();
    int ticks = 0;
    for (auto _ : state) {
        g.ShotX = x * 15;
        g.ShotY = y * 15;
        g.ShotSpeed = {50, 0};
        g.tmTimer_Timer();
        if (++ticks % 16 == 0) benchmark::DoNotOptimize(g.pctField.TakeDirty());
    }
    if (g.Flying == kFalse) state.SkipWithError("the shell landed");
}
void BM_FlightTick_OpenSky(benchmark::State& state) { FlightTick(state, false); }
BENCHMARK(BM_FlightTick_OpenSky);
void BM_FlightTick_NearGround(benchmark::State& state) { FlightTick(state, true); }
BENCHMARK(BM_FlightTick_NearGround);

// A shell that reaches the ground: the crater, the end of the flight, the turn handed
// over and both tanks redrawn. The field is restored between ticks, outside the timing.
void BM_FlightTick_GroundHit(benchmark::State& state) {
    Field f;
    Game& g = f.h.game;
    const double x = (g.TankRed.Left() + g.TankBlue.Left()) / 2;
    int groundY = 0;
    while (g.pctField.PixelAt(static_cast<int>(x), groundY) != dunivo::kGroundGreen) ++groundY;
    Field pristine;
    for (auto _ : state) {
        g.pctField = pristine.h.game.pctField;
        g.SetupTurn(kTrue);
        g.Fire();
        g.ShotX = x * 15;
        g.ShotY = (groundY - 3) * 15;
        g.ShotSpeed = {0, -30};
        const auto start = std::chrono::steady_clock::now();
        g.tmTimer_Timer();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (g.Flying != kFalse) state.SkipWithError("the shell did not land");
    }
}
BENCHMARK(BM_FlightTick_GroundHit)->UseManualTime();

// Both tanks as a tick finds them when nothing has drawn near them: the redraw is left out.
void BM_TankFresh(benchmark::State& state) {
    Field f;
    for (auto _ : state) f.h.game.TankFresh();
}
BENCHMARK(BM_TankFresh);

// Both tanks erased by their fills and drawn again with their barrels, as every drawing
// once did.
void BM_TankFresh_Redraw(benchmark::State& state) {
    Field f;
    f.h.game.RedrawTanksAlways = true;
    for (auto _ : state) f.h.game.TankFresh();
}
BENCHMARK(BM_TankFresh_Redraw);

// A new landscape: tanks placed, terrain drawn and filled, notches cut, tanks drawn.
void BM_SetupGame(benchmark::State& state) {
    Field f;
    for (auto _ : state) f.h.game.SetupGame();
}
BENCHMARK(BM_SetupGame);

// A fill of the whole ground under the terrain line, as the landscape's set-up does it:
// the painted colour is a border too.
void BM_FloodFill_Ground(benchmark::State& state) {
    Field f;
    dunivo::Surface& field = f.h.game.pctField;
    const dunivo::Surface pristine = field;
    for (auto _ : state) {
        state.PauseTiming();
        field = pristine;
        field.FillColor = dunivo::kPureBlue;
        state.ResumeTiming();
        benchmark::DoNotOptimize(field.FloodFill(1, Game::kFieldHeight - 1, {dunivo::kSkyCyan, dunivo::kPureBlue}));
    }
}
BENCHMARK(BM_FloodFill_Ground);

// Prints the usual table, then each benchmark's time as a multiple of BM_FieldCopy.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
                times_[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto floor = times_.find("BM_FieldCopy");
        if (floor == times_.end()) return;
        std::printf("\nratio to one copy of the whole field image (%.1f us):\n", floor->second / 1000);
        for (const auto& [name, time] : times_)
            std::printf("  %-26s %10.3f us  %8.3fx\n", name.c_str(), time / 1000, time / floor->second);
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
