// SPDX-License-Identifier: GPL-3.0-or-later
// Measurements of the real program on a real display: start-up to the first painted frame,
// CPU while idle and during the waits, and the flight timer's achieved rate.
// Usage: dunivo-measure startup <t0-ns> | sound | idle <s> | pause | explosion | flight <speed> <s>
//                     | shots <speed> <s>
// <t0-ns> is CLOCK_REALTIME in nanoseconds taken by the caller just before starting us.
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "app.h"
#include "window/playfield_widget.h"

namespace {

using dunivo::Game;
using dunivo::kFalse;
using dunivo::kTrue;

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

long long RealtimeNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Runs the event loop for `seconds`.
void RunFor(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Counts the events of one kind that reach an object.
class EventCounter : public QObject {
public:
    EventCounter(QObject* target, QEvent::Type type, std::function<void()> onFirst = {})
        : type_(type), onFirst_(std::move(onFirst)) {
        target->installEventFilter(this);
    }
    int count = 0;
    long pixels = 0;  // painted, for paint events

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != type_) return false;
        if (type_ == QEvent::Paint)
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
                pixels += static_cast<long>(r.width()) * r.height();
        if (count++ == 0 && onFirst_) onFirst_();
        return false;
    }

private:
    QEvent::Type type_;
    std::function<void()> onFirst_;
};

void Report(const char* what, double cpu, double wall) {
    std::printf("%s: cpu %.3f s over %.3f s = %.2f %% of a core\n", what, cpu, wall, 100.0 * cpu / wall);
}

int Startup(long long t0) {
    dunivo::ui::App app;
    EventCounter paints(app.window().playfield(), QEvent::Paint, [t0] {
        std::printf("startup: first frame after %.1f ms\n", (RealtimeNs() - t0) / 1e6);
        // At once: the sound comes after the first frame and is measured on its own.
        QCoreApplication::exit(0);
    });
    app.start();
    return QApplication::exec();
}

// The peak once the sound service is up, a moment after the first frame.
int WithSound() {
    dunivo::ui::App app;
    app.start();
    RunFor(1.0);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("with sound: peak %ld kB\n", usage.ru_maxrss);
    return 0;
}

int Idle(double seconds) {
    dunivo::ui::App app;
    app.start();
    RunFor(1.0);
    const double cpu = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    RunFor(seconds);
    Report("idle", CpuSeconds() - cpu, wall.nsecsElapsed() / 1e9);
    return 0;
}

// The computer's one-second pause before its shot, or the two-second explosion: both
// are waits that run the event loop inside a handler.
int Wait(bool explosion) {
    dunivo::ui::App app;
    app.start();
    RunFor(0.5);
    Game& game = app.game();
    const double cpu = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    app.window().enter([&game, explosion] {
        if (explosion) {
            game.KillTank(kTrue);
        } else {
            game.SetupTurn(kFalse);
            game.ComputerTurn();
        }
    });
    Report(explosion ? "explosion wait" : "computer's pause", CpuSeconds() - cpu, wall.nsecsElapsed() / 1e9);
    return 0;
}

// The game started and switched to two players, its shell flying at `speed`.
Game& TwoPlayersAt(dunivo::ui::App& app, int speed) {
    app.start();
    Game& game = app.game();
    app.window().enter([&game, speed] {
        game.mnuMulti_Click();
        game.Speed = static_cast<std::uint8_t>(speed);
        game.tmTimer.Interval = speed;
    });
    return game;
}

// Flights in two-player mode: each side fires upward beside its own tank with a launch
// speed that keeps the shell in the air for about 400 ticks, so the shell falls into the
// ground and the turn passes; every tick does its full work.
int Flights(int speed, double seconds) {
    dunivo::ui::App app;
    Game& game = TwoPlayersAt(app, speed);
    dunivo::ui::MainWindow& window = app.window();
    RunFor(0.3);

    EventCounter paints(window.playfield(), QEvent::Paint);
    int flights = 0;
    int wakes = 0;
    double flying = 0;
    double cpu = 0;
    // The pace, from the wakes in flight: by each of them every tick due since the shot has
    // run, so a lost tick would show. The landing's own wake comes up to a frame after its
    // tick and says nothing of the pace.
    long ticksByLastWake = 0;
    double dueByLastWake = 0;
    const double interval = speed / 1000.0;
    while (flying < seconds) {
        window.enter([&game] {
            game.scrAngle.Set(0);
            game.Fire();
            const double towardsMiddle = game.IsRedTurn == kTrue ? 40 : -40;
            game.ShotX += towardsMiddle * dunivo::kTwipsPerPixel;
            game.ShotSpeed.Y = 2000;
        });
        const double cpuBefore = CpuSeconds();
        QElapsedTimer wall;
        wall.start();
        QEventLoop loop;
        double inFlight = 0;
        int ticksInFlight = 0;
        // Connected after the window's own handler, so it sees the tick that ends the flight
        // and stops the clock there, not at a later poll.
        const QMetaObject::Connection woken = QObject::connect(&window.wakeTimer(), &QTimer::timeout, &loop, [&] {
            ++wakes;
            if (game.Flying == kFalse) {
                loop.quit();
                return;
            }
            inFlight = wall.nsecsElapsed() / 1e9;
            ticksInFlight = game.TickCount;
        });
        loop.exec();
        QObject::disconnect(woken);
        flying += wall.nsecsElapsed() / 1e9;
        cpu += CpuSeconds() - cpuBefore;
        ++flights;
        ticksByLastWake += ticksInFlight;
        dueByLastWake += std::floor(inFlight / interval);
    }
    std::printf(
        "flight at Speed %d: %d flights in %.3f s, %ld ticks run of %.0f due by the last wake in flight (%.1f %%), "
        "%.1f wake-ups/s, %.1f paints/s, %.0f pixels a paint\n",
        speed, flights, flying, ticksByLastWake, dueByLastWake, 100.0 * ticksByLastWake / dueByLastWake, wakes / flying,
        paints.count / flying, paints.count ? static_cast<double>(paints.pixels) / paints.count : 0.0);
    Report("flight", cpu, flying);
    return 0;
}

// Back-to-back flights as two players at one keyboard play them: a steep shot at full
// power, and Space pressed as each shell lands. The CPU is counted over the whole run, the
// landings and the shots with the flights.
int Shots(int speed, double seconds) {
    dunivo::ui::App app;
    Game& game = TwoPlayersAt(app, speed);
    dunivo::ui::MainWindow& window = app.window();
    window.enter([&game] {
        // Each side leans a little towards the other; the shell falls a third of the way across.
        game.BlueAim = {-5, 1000};
        game.scrAngle.Set(5);
        game.scrPower.Set(1000);
    });
    RunFor(0.3);

    int shots = 0;
    auto press = [&window, &shots] {
        ++shots;
        QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &window;
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " "));
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " "));
    };
    // Connected after the window's own handler: the wake that landed the shell has shown it.
    QObject::connect(&window.wakeTimer(), &QTimer::timeout, &window, [&game, &press] {
        if (game.Flying == kFalse) press();
    });
    const double cpu = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    press();
    RunFor(seconds);
    const double elapsed = wall.nsecsElapsed() / 1e9;
    std::printf("shots at Speed %d: %d shots in %.3f s, %.1f a second\n", speed, shots, elapsed, shots / elapsed);
    Report("shots", CpuSeconds() - cpu, elapsed);
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "startup" && argc > 2) return Startup(std::atoll(argv[2]));
    if (mode == "sound") return WithSound();
    if (mode == "idle") return Idle(argc > 2 ? std::atof(argv[2]) : 5.0);
    if (mode == "pause") return Wait(false);
    if (mode == "explosion") return Wait(true);
    if (mode == "flight" && argc > 2) return Flights(std::atoi(argv[2]), argc > 3 ? std::atof(argv[3]) : 3.0);
    if (mode == "shots" && argc > 2) return Shots(std::atoi(argv[2]), argc > 3 ? std::atof(argv[3]) : 3.0);
    std::fprintf(stderr,
                 "usage: %s startup <t0-ns> | sound | idle <s> | pause | explosion | flight <speed> [<s>] "
                 "| shots <speed> [<s>]\n",
                 argv[0]);
    return 2;
}
