// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QSoundEffect>
#include <map>
#include <memory>
#include <string>

#include "services/services.h"

namespace dunivo::ui {

class DefaultOutputWatch;

// One sound at a time; a new one replaces the last. Every play gets an effect of its own,
// loaded ahead of time: a QSoundEffect played again goes silent after a few plays, and one
// reloaded before each play starts up to 140 ms later than a fresh one. A file that cannot
// be played and a machine without audio output are silent, and said once on standard error.
class QtSound : public Sound {
public:
    QtSound();
    ~QtSound() override;
    void Play(const std::string& path) override;
    // Connects to the audio server, which takes a few milliseconds and some memory: the
    // front end asks for it once the window is on the screen, so that neither the first frame
    // nor the first shot waits for it. Play() does it itself if it was not done.
    void Warm();

private:
    std::unique_ptr<QSoundEffect> Prepare(const std::string& path);
    static bool Playable(const std::string& path);

    std::unique_ptr<DefaultOutputWatch> watch_;
    QByteArray device_;  // the output the prepared effects are made for
    std::map<std::string, std::unique_ptr<QSoundEffect>> ready_;
    std::unique_ptr<QSoundEffect> playing_;
};

}  // namespace dunivo::ui
