// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <csignal>
#include <functional>
#include <iterator>
#include <memory>

class QSocketNotifier;

namespace dunivo::ui {

// Ends the program when the system asks: SIGTERM (kill, a session ending), SIGINT (Ctrl+C
// in a terminal) and SIGHUP (the terminal closed), however many come and on whichever thread.
// The signal handler only writes a byte to a pipe; the event loop reads it and runs `end` as
// one more entry, inside whatever wait or modal box the game is in at that moment.
class Termination {
public:
    // Unblocks the signals in this thread once the handler is in place (see HoldUntilReady).
    explicit Termination(std::function<void()> end);
    // Gives the signals back to whoever had them, unless the run is past HoldFromNowOn.
    ~Termination();
    Termination(const Termination&) = delete;
    Termination& operator=(const Termination&) = delete;

    // First thing in main, before any thread starts: a request to end that comes while the
    // program starts waits for the handler instead of killing it. The threads started before
    // the handler keep the signals blocked, so only the handler ever takes them.
    static void HoldUntilReady();
    // For the last steps of a run that is ending anyway: from here on a late request to end
    // is ignored by every thread, instead of killing the process on its way out.
    static void HoldFromNowOn();

private:
    static sigset_t Signals();
    void arrived();

    static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

    std::function<void()> end_;
    int pipe_[2] = {-1, -1};
    int previousWriteEnd_ = -1;
    struct sigaction previous_[std::size(kSignals)] = {};
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace dunivo::ui
