// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

#include "services/services.h"

namespace dunivo::ui {

// The game's sound, from the module that holds the sound service (sound_module.cpp).
// The module is loaded by Warm(), which the front end calls after the first frame, or by the
// first Play(). Without the module the game is silent and says why, once.
class DeferredSound : public Sound {
public:
    void Play(const std::string& path) override;
    void Warm();

private:
    bool tried_ = false;
    std::unique_ptr<Sound> sound_;
};

}  // namespace dunivo::ui
