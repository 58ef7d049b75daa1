// SPDX-License-Identifier: GPL-3.0-or-later
// Measures how long the game's sound service takes from Play() to the first audible frame
// at the output. It records the monitor of a PulseAudio sink with parec while it plays, so
// it needs a running server (sound_latency.sh beside it starts a private one on a null sink).
//
//   sound_latency [--plays N] [--settle MS] [--switch SINK] FOLDER
//
// --settle waits that long between building the service and the first play (a player
// needs a moment after start-up before the first shot); --switch makes SINK the default
// output after the plays and checks that the next sounds are heard there.
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "monitor_recorder.h"
#include "sound/sound.h"

namespace {

using dunivo::tools::Clock;
using dunivo::tools::Ms;
using dunivo::tools::Recorder;

// Runs the event loop until the condition holds or the time is up.
bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (Clock::now() > until) return false;
        QEventLoop loop;
        QTimer::singleShot(1, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void Pause(int ms) {
    WaitFor([] { return false; }, ms);
}

std::string Sink() {
    FILE* p = popen("pactl get-default-sink", "r");
    char line[256] = {};
    if (!p || !std::fgets(line, sizeof line, p)) std::exit(2);
    pclose(p);
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    int plays = 5;
    int settle = 0;
    std::string switchTo;
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--plays" && i + 1 < argc)
            plays = std::atoi(argv[++i]);
        else if (a == "--settle" && i + 1 < argc)
            settle = std::atoi(argv[++i]);
        else if (a == "--switch" && i + 1 < argc)
            switchTo = argv[++i];
        else
            folder = a;
    }
    if (folder.empty()) {
        std::fprintf(stderr, "usage: sound_latency [--plays N] [--settle MS] [--switch SINK] FOLDER\n");
        return 2;
    }
    const std::vector<std::string> names = {"FireR", "EarthQ", "FireB", "CrashR", "Laugh", "CrashB", "Bye"};

    Recorder first(Sink());
    if (!first.started()) {
        std::fprintf(stderr, "sound_latency: cannot start parec\n");
        return 2;
    }
    if (!WaitFor([&] { return first.streaming(); }, 5000)) {
        std::fprintf(stderr, "sound_latency: the recorder hears nothing\n");
        return 2;
    }
    dunivo::ui::PulseSound sound;
    // As the game does once its window is up, long before the first shot.
    sound.Warm();
    Pause(settle);

    int failures = 0;
    auto playOnce = [&](Recorder& on, const std::string& name, const char* label) {
        on.arm();
        const auto start = Clock::now();
        sound.Play(folder + "/" + name + ".WAV");
        if (!WaitFor([&] { return on.heard(); }, 2000)) {
            std::printf("%s %s: not heard\n", label, name.c_str());
            ++failures;
            return;
        }
        std::printf("%s %s: %.1f ms\n", label, name.c_str(), Ms(on.heardAt() - start));
        std::fflush(stdout);
        // Let it finish so that the next play starts from silence.
        WaitFor([&] { return on.quietMs() > 150; }, 3000);
    };

    playOnce(first, names[0], "first");
    for (int i = 1; i < plays; ++i) playOnce(first, names[static_cast<std::size_t>(i) % names.size()], "replay");

    if (!switchTo.empty()) {
        const std::string command = "pactl set-default-sink " + switchTo;
        if (std::system(command.c_str()) != 0) return 2;
        Recorder second(switchTo);
        WaitFor([&] { return second.streaming(); }, 5000);
        // The server's change event reaches the game a moment later.
        Pause(200);
        // The old recorder cannot tell: the server moves it to the new default's monitor.
        playOnce(second, names[0], "switched");
        playOnce(second, names[1], "switched");
    }
    return failures == 0 ? 0 : 1;
}
