// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/termination.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>
#include <QSocketNotifier>
#include <cerrno>

namespace dunivo::ui {

namespace {

volatile std::sig_atomic_t writeEnd = -1;
bool held = false;  // past HoldFromNowOn: the signals stay ignored

void OnSignal(int) {
    const int saved = errno;
    const char byte = 1;
    // Nothing else is safe here. A full pipe already holds a request, so a lost byte loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(writeEnd, &byte, 1);
    errno = saved;
}

}  // namespace

Termination::Termination(std::function<void()> end) : end_(std::move(end)) {
    // With no pipe the signals keep their defaults.
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) == 0) {
        previousWriteEnd_ = writeEnd;
        writeEnd = pipe_[1];
        notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { arrived(); });
        struct sigaction action = {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        struct sigaction* previous = previous_;
        for (int signal : kSignals) sigaction(signal, &action, previous++);
    }
    const sigset_t set = Signals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

Termination::~Termination() {
    if (pipe_[0] < 0) return;
    const struct sigaction* previous = previous_;
    if (!held)
        for (int signal : kSignals) sigaction(signal, previous++, nullptr);
    writeEnd = previousWriteEnd_;
    notifier_.reset();
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

sigset_t Termination::Signals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kSignals) sigaddset(&set, signal);
    return set;
}

void Termination::HoldUntilReady() {
    const sigset_t set = Signals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void Termination::HoldFromNowOn() {
    // A blocked signal would still reach, with its default action, a thread that does not
    // block it; an ignored one reaches none.
    held = true;
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    for (int signal : kSignals) sigaction(signal, &ignore, nullptr);
}

void Termination::arrived() {
    char bytes[64];
    while (::read(pipe_[0], bytes, sizeof bytes) > 0) {
    }
    if (end_) end_();
}

}  // namespace dunivo::ui
