// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

// Runs parec as a child process with its output on a pipe, while a background thread scans the
// samples and publishes what it finds through atomics. A caller checks started(), waits for
// streaming(), calls arm(), polls heard() and only then reads heardAt().
extern char** environ;

namespace dunivo::tools {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Reads a sink's monitor through parec and notes when sound first arrives after arm(). The
// recording ends with its server; what parec says then goes nowhere.
class Recorder {
public:
    // Must agree with the --rate argument given to parec, because frame counts are turned into
    // time with it.
    static constexpr int kRate = 44100;
    static constexpr int kThreshold = 300;  // well above dither, far below the sounds' onsets

    explicit Recorder(const std::string& sink) {
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const std::string device = "--device=" + sink + ".monitor";
        std::vector<std::string> args = {
            "parec", "--raw", "--format=s16le", "--channels=1", "--rate=44100", "--latency-msec=2", device};
        std::vector<char*> argv;
        // These pointers refer to the strings in args, which must stay unchanged until the spawn
        // call returns.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const bool spawned = posix_spawnp(&pid_, "parec", &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        // The parent gives up its write end so that the reader sees end of file once parec exits;
        // otherwise join() in the destructor would wait forever.
        close(fds[1]);
        if (!spawned) {
            close(fds[0]);
            pid_ = 0;
            return;
        }
        fd_ = fds[0];
        reader_ = std::thread([this] { read(); });
    }
    ~Recorder() {
        if (pid_ == 0) return;
        // Order matters: ending parec closes the pipe's write end, which lets the reader return.
        // The descriptor is closed only after the join, when nothing reads it any more, and
        // waitpid() then reaps the child.
        kill(pid_, SIGTERM);
        reader_.join();
        close(fd_);
        waitpid(pid_, nullptr, 0);
    }
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    bool started() const { return pid_ != 0; }
    // True after more than 8820 frames, a fifth of a second of audio.
    bool streaming() const { return frames_.load() > kRate / 5; }
    // The old result is cleared before arming. The other way round, a hit landing between the two
    // stores would be erased.
    void arm() {
        heard_.store(false);
        armed_.store(true);
    }
    bool heard() const { return heard_.load(); }
    // Not atomic itself: valid only once heard() has returned true, and until the next arm().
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
                // The exchange lets only the first loud frame after arm() set the time. With 256
                // frames read and i = 100, that time is 156 frames, or 3537 microseconds, before
                // now.
                if (armed_.exchange(false)) {
                    // The loud frame arrived (count - i) frames before the end of this chunk.
                    heardAt_ = now - std::chrono::microseconds((count - i) * 1000000LL / kRate);
                    // Stored last, so a caller that sees true also sees the finished heardAt_.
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

}  // namespace dunivo::tools
