// SPDX-License-Identifier: GPL-3.0-or-later
// Measures how long the game's sound service takes from Play() to the first audible frame
// at the output. It records the monitor of a PulseAudio sink with parec while it plays, so
// it needs a running server (scripts/sound_latency.sh starts a private one on a null sink).
//
//   sound_latency [--plays N] [--settle MS] [--switch SINK] FOLDER
//
// --settle waits that long between building the service and the first play (a player
// needs a moment after start-up before the first shot); --switch makes SINK the default
// output after the plays and checks that the next sounds are heard there.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "sound.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRate = 44100;
constexpr int kThreshold = 300;  // well above dither, far below the sounds' onsets

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Reads a sink's monitor through parec and notes when sound first arrives after arm().
class Recorder {
public:
    explicit Recorder(const std::string& sink) {
        int fds[2];
        if (pipe(fds) != 0) std::exit(2);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        const std::string device = "--device=" + sink + ".monitor";
        std::vector<std::string> args = {
            "parec", "--raw", "--format=s16le", "--channels=1", "--rate=44100", "--latency-msec=2", device};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, "parec", &actions, nullptr, argv.data(), environ) != 0) {
            std::fprintf(stderr, "sound_latency: cannot start parec\n");
            std::exit(2);
        }
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        fd_ = fds[0];
        reader_ = std::thread([this] { read(); });
    }
    ~Recorder() {
        kill(pid_, SIGTERM);
        reader_.join();
        close(fd_);
        waitpid(pid_, nullptr, 0);
    }

    bool streaming() const { return frames_.load() > kRate / 5; }
    void arm() {
        heard_.store(false);
        armed_.store(true);
    }
    bool heard() const { return heard_.load(); }
    Clock::time_point heardAt() const { return heardAt_; }
    // Time since the last loud frame: the sound is over when this grows.
    double quietMs() const { return Ms(Clock::now() - lastLoud_.load()); }

private:
    void read() {
        std::int16_t buffer[256];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0) return;
            const auto now = Clock::now();
            const int count = static_cast<int>(n / 2);
            frames_ += count;
            for (int i = 0; i < count; ++i) {
                if (std::abs(buffer[i]) < kThreshold) continue;
                lastLoud_.store(now);
                if (armed_.exchange(false)) {
                    // The loud frame arrived (count - i) frames before the end of this chunk.
                    heardAt_ = now - std::chrono::microseconds((count - i) * 1000000LL / kRate);
                    heard_.store(true);
                }
            }
        }
    }

    pid_t pid_ = 0;
    int fd_ = -1;
    std::thread reader_;
    std::atomic<long> frames_{0};
    std::atomic<bool> armed_{false};
    std::atomic<bool> heard_{false};
    Clock::time_point heardAt_{};
    std::atomic<Clock::time_point> lastLoud_{Clock::time_point{}};
};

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
    if (!WaitFor([&] { return first.streaming(); }, 5000)) {
        std::fprintf(stderr, "sound_latency: the recorder hears nothing\n");
        return 2;
    }
    dunivo::ui::QtSound sound;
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
