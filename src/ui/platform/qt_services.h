// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <functional>
#include <memory>
#include <string>

#include "services/services.h"

namespace dunivo::ui {

class QtClock : public Clock {
public:
    QtClock();
    double Monotonic() override;
    TimeOfDay Now() override;

private:
    QElapsedTimer elapsed_;
};

// One value of the game's random numbers: uniform in [0, 1) from `generator`.
float UnitDraw(QRandomGenerator& generator);

class QtRandom : public Random {
public:
    QtRandom();
    float Rnd() override;
    void Randomize() override;

private:
    QRandomGenerator generator_;
    QElapsedTimer sinceStart_;
};

// Blocks in a nested event loop until the deadline: input, paints and other timers run,
// and no CPU is spent while nothing happens.
class QtEventPump : public EventPump {
public:
    // `wayBack` runs before each wait blocks.
    QtEventPump(Clock& clock, std::function<void()> wayBack, const bool& ending);
    void PumpUntil(double deadline) override;

private:
    Clock& clock_;
    // The one way from inside the core back out to the front end, the one arrow that runs
    // against the flow: a wait inside a handler (an explosion, the computer's pause) shows
    // what the handler changed so far before it blocks. Every other way out of the core is
    // the end of an entry or a wake.
    std::function<void()> wayBack_;
    const bool& ending_;
};

class QtProgram : public Program {
public:
    explicit QtProgram(std::function<void()> onEnd) : onEnd_(std::move(onEnd)) {}
    std::string Folder() override;
    int VersionMajor() override;
    int VersionMinor() override;
    void End() override;
    const bool& EndingFlag() const { return ending_; }

private:
    std::function<void()> onEnd_;
    bool ending_ = false;
    std::string folder_;
};

}  // namespace dunivo::ui
