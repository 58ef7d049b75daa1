// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "commands/setup_dialog.h"
#include "game.h"
#include "services/services.h"

namespace dunivo::test {

// Time that moves only when a test (or a wait) moves it.
class FakeClock : public Clock {
public:
    double now = 1000.0;
    TimeOfDay timeOfDay{12, 34, 34};

    double Monotonic() override { return now; }
    TimeOfDay Now() override { return timeOfDay; }
};

// A reproducible generator: re-seeding is counted but keeps the sequence, so a seed
// names one whole game. Values queued in `script` come first.
class SeededRandom : public Random {
public:
    explicit SeededRandom(std::uint32_t seed = 1) : engine_(seed) {}

    std::deque<float> script;
    int reseeds = 0;
    int draws = 0;

    float Rnd() override {
        ++draws;
        if (!script.empty()) {
            const float value = script.front();
            script.pop_front();
            return value;
        }
        return std::uniform_int_distribution<std::uint32_t>(0, (1u << 24) - 1)(engine_) / static_cast<float>(1u << 24);
    }
    void Randomize() override { ++reseeds; }

private:
    std::mt19937 engine_;
};

class FakeSound : public Sound {
public:
    std::vector<std::string> played;  // paths, in order
    void Play(const std::string& path) override { played.push_back(path); }
    int count(const std::string& name) const {
        int n = 0;
        for (const std::string& p : played) n += p == "/game/" + name + ".WAV";
        return n;
    }
};

class MemorySettings : public SettingsStore {
public:
    std::map<std::string, std::string> values;                // "section/key" -> text
    std::vector<std::pair<std::string, std::string>> writes;  // in order

    std::string GetSetting(const std::string& application, const std::string& section, const std::string& key,
                           const std::string& fallback) override {
        reads.push_back(application + "/" + section + "/" + key);
        auto it = values.find(section + "/" + key);
        return it == values.end() ? fallback : it->second;
    }
    void SaveSettings(const std::string&, const std::string& section, const SettingValues& saved) override {
        for (const auto& [key, value] : saved) {
            values[section + "/" + key] = value;
            writes.emplace_back(key, value);
        }
        ++saves;
    }
    int saves = 0;  // calls of SaveSettings
    std::vector<std::string> reads;
};

// The event loop of a wait: runs the actions scheduled for the time it waits through,
// each at its moment, then lets the clock reach the deadline. No real time passes.
class FakePump : public EventPump {
public:
    explicit FakePump(FakeClock& clock) : clock_(clock) {}

    int pumps = 0;
    std::vector<double> deadlines;

    // Runs `action` at clock time `at` inside whichever wait covers that moment.
    void at(double at, std::function<void()> action) { scheduled_.emplace_back(at, std::move(action)); }
    // Runs `action` inside the next wait, at its start.
    void duringNextWait(std::function<void()> action) { next_.push_back(std::move(action)); }

    void PumpUntil(double deadline) override {
        ++pumps;
        deadlines.push_back(deadline);
        auto now = std::move(next_);
        next_.clear();
        for (auto& action : now) action();
        for (;;) {
            auto first = scheduled_.end();
            for (auto it = scheduled_.begin(); it != scheduled_.end(); ++it)
                if (it->first <= deadline && (first == scheduled_.end() || it->first < first->first)) first = it;
            if (first == scheduled_.end()) break;
            auto action = std::move(first->second);
            if (first->first > clock_.now) clock_.now = first->first;
            scheduled_.erase(first);
            action();
        }
        if (clock_.now < deadline) clock_.now = deadline;
    }

private:
    FakeClock& clock_;
    std::vector<std::pair<double, std::function<void()>>> scheduled_;
    std::vector<std::function<void()>> next_;
};

class FakeMessages : public MessageBoxes {
public:
    struct Box {
        std::string text;
        MessageStyle style;
        std::string title;
    };
    std::vector<Box> shown;
    void Show(const std::string& text, MessageStyle style, const std::string& title) override {
        shown.push_back({text, style, title});
    }
};

// The settings dialog as a user works it: `script` gets the loaded dialog and closes it;
// without one it is closed with Storno.
class FakeDialogs : public Dialogs {
public:
    std::function<void(SetupDialog&)> script;
    int opened = 0;
    void ShowSetup(SetupDialog& dialog) override {
        ++opened;
        if (script)
            script(dialog);
        else
            dialog.Command1_Click();
    }
};

class FakeProgram : public Program {
public:
    int ends = 0;
    int major = 1;
    int minor = 1;
    std::string Folder() override { return "/game"; }
    int VersionMajor() override { return major; }
    int VersionMinor() override { return minor; }
    void End() override { ++ends; }
};

// A game on fake services. Nothing is loaded until a test calls game.Form_Load().
struct Harness {
    explicit Harness(std::uint32_t seed = 1) : random(seed) {}

    FakeClock clock;
    SeededRandom random;
    FakeSound sound;
    MemorySettings settings;
    FakePump pump{clock};
    FakeMessages messages;
    FakeDialogs dialogs;
    FakeProgram program;
    Game game{Services{clock, random, sound, settings, pump, messages, dialogs, program}};

    // Wakes the game as the front end would, each time at the moment its flight timer's next
    // tick is due, until the timer stops or `maxTicks` ticks have run. Returns the ticks run.
    int runTimer(int maxTicks = 100000) {
        int ticks = 0;
        while (game.tmTimer.Enabled && ticks < maxTicks && !game.Ended()) {
            // A timer just switched on starts counting now; its first tick is an interval away.
            const std::optional<double> due = wake();
            if (!due) break;
            clock.now = std::max(clock.now, *due);
            wake();
            ++ticks;
        }
        return ticks;
    }
    std::optional<double> wake() {
        std::optional<double> due;
        game.Enter([this, &due] { due = game.RunTimer(clock.now); });
        return due;
    }
};

}  // namespace dunivo::test
