// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "services/services.h"

namespace dunivo::ui {

// The game's sounds through the audio server's sample cache: each sound is sent to the
// server once and then played by name, one at a time, a new one stopping the last, on the
// server's default output of the moment. When the server goes away the game plays on
// silently; the next sound after a server appears connects anew and is played on it. A
// file that cannot be played and a missing server are said once on standard error.
class PulseSound : public Sound {
public:
    // Where the service reads the time its limits are measured on: the steady clock, unless a
    // test sets the time itself. It is read on the game's thread and on the sound thread, so
    // it must be safe to call from both.
    using Now = std::function<std::chrono::steady_clock::time_point()>;

    explicit PulseSound(Now now = std::chrono::steady_clock::now);
    ~PulseSound() override;
    PulseSound(const PulseSound&) = delete;
    PulseSound& operator=(const PulseSound&) = delete;

    void Play(const std::string& path) override;
    // Connects to the audio server, which takes a few milliseconds: the front end asks for
    // it once the window is on the screen, so that neither the first frame nor the first
    // shot waits for it. Play() does it itself if it was not done.
    void Warm();

private:
    class Server;
    Now now_;
    std::unique_ptr<Server> server_;
};

}  // namespace dunivo::ui
