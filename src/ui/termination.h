// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <csignal>
#include <functional>
#include <iterator>
#include <memory>

class QSocketNotifier;

namespace dunivo::ui {

// Ends the program when the system asks: SIGTERM (kill, a session ending), SIGINT (Ctrl+C
// in a terminal) and SIGHUP (the terminal closed). The signal handler only writes a byte to
// a pipe; the event loop reads it and runs `end` as one more entry, inside whatever wait or
// modal box the game is in at that moment.
class Termination {
public:
    explicit Termination(std::function<void()> end);
    ~Termination();
    Termination(const Termination&) = delete;
    Termination& operator=(const Termination&) = delete;

    // For the last steps of a run that is ending anyway: a late request to end it stays
    // pending instead of killing the process on its way out.
    static void HoldFromNowOn();

private:
    void arrived();

    static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

    std::function<void()> end_;
    int pipe_[2] = {-1, -1};
    int previousWriteEnd_ = -1;
    struct sigaction previous_[std::size(kSignals)] = {};
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace dunivo::ui
