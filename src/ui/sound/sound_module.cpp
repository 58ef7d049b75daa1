// SPDX-License-Identifier: GPL-3.0-or-later
// The sound service as a module of its own, loaded once the window is on the screen: the
// audio server's libraries then cost the start-up neither time nor memory.
#include <QtGlobal>

#include "sound/sound.h"

extern "C" Q_DECL_EXPORT dunivo::Sound* dunivo_create_sound() {
    auto* sound = new dunivo::ui::PulseSound;
    sound->Warm();
    return sound;
}
