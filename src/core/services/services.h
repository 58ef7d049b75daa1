// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace dunivo {

// What the game asks of the platform. The front end gives Qt-backed implementations, the
// tests give fakes, so that time, randomness, sound and the event loop are under control.

struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    int second = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds on a monotonic clock: waits measure against it, so midnight cannot stretch them.
    virtual double Monotonic() = 0;
    // The wall clock's time of day, for re-seeding.
    virtual TimeOfDay Now() = 0;
};

class Random {
public:
    virtual ~Random() = default;
    // Uniform in [0, 1), single precision.
    virtual float Rnd() = 0;
    // Re-seeds the generator from the clock.
    virtual void Randomize() = 0;
};

class Sound {
public:
    virtual ~Sound() = default;
    // Starts playing a WAV file and returns at once; a new sound replaces one still
    // playing. A missing or bad file, or no audio device, is silent.
    virtual void Play(const std::string& path) = 0;
};

// Keys and their texts, in the order they are written.
using SettingValues = std::vector<std::pair<std::string, std::string>>;

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // The stored text, or `fallback` when the key is missing.
    virtual std::string GetSetting(const std::string& application, const std::string& section, const std::string& key,
                                   const std::string& fallback) = 0;
    // Stores all of `values` in one go: whoever reads the store afterwards finds either all
    // of them or, when the save fails, none.
    virtual void SaveSettings(const std::string& application, const std::string& section,
                              const SettingValues& values) = 0;
};

class EventPump {
public:
    virtual ~EventPump() = default;
    // Lets the window handle its events until the monotonic clock reaches `deadline` or the
    // program is ending, blocking (not spinning) while nothing happens. It may return early.
    virtual void PumpUntil(double deadline) = 0;
};

enum class MessageStyle { OkOnly = 0, Information = 64 };

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // A modal box; `text` holds lines joined by '\n', with '\t' before a description.
    virtual void Show(const std::string& text, MessageStyle style, const std::string& title) = 0;
};

class SetupDialog;

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Shows the settings dialog modally and returns once it has closed.
    virtual void ShowSetup(SetupDialog& dialog) = 0;
};

class Program {
public:
    virtual ~Program() = default;
    // The folder that holds the program file (and its sounds), without a trailing separator.
    virtual std::string Folder() = 0;
    virtual int VersionMajor() = 0;
    virtual int VersionMinor() = 0;
    // Ends the program: the window goes away and every wait returns at once.
    virtual void End() = 0;
};

struct Services {
    Clock& clock;
    Random& random;
    Sound& sound;
    SettingsStore& settings;
    EventPump& pump;
    MessageBoxes& messages;
    Dialogs& dialogs;
    Program& program;
};

}  // namespace dunivo
