// SPDX-License-Identifier: GPL-3.0-or-later
#include <limits>

#include "game.h"

namespace dunivo {

bool Game::IsEndKey(std::int16_t KeyCode, std::int16_t Shift) { return Shift == vk::AltMask && KeyCode == vk::F4; }

void Game::Form_KeyDown(std::int16_t KeyCode, std::int16_t Shift) {
    // Before the guard, so that Alt+F4 ends the program even while the computer plays.
    if (IsEndKey(KeyCode, Shift)) {
        mnuEnd_Click();
        return;
    }
    if (TwoPlayers == kFalse && StatusIs(phase::kBluePlays)) return;

    // From here on a bar assignment out of range just fails and the next step runs.
    if (KeyHeld == kTrue) {
        if (RepeatCount < std::numeric_limits<std::int16_t>::max()) ++RepeatCount;
    } else {
        RepeatCount = 0;
    }
    KeyHeld = kTrue;

    if (KeyCode == vk::Left) {
        if (Flying == kFalse) NoFill = kFalse;
        scrAngle.Set(scrAngle.Value() - 1);
    } else if (KeyCode == vk::Right) {
        if (Flying == kFalse) NoFill = kFalse;
        scrAngle.Set(scrAngle.Value() + 1);
    }

    const int step = RepeatCount >= 50 ? 5 : 1;
    switch (KeyCode) {
    case vk::Down: scrPower.Set(scrPower.Value() - step); break;
    case vk::Up: scrPower.Set(scrPower.Value() + step); break;
    case vk::PageDown: scrPower.Set(scrPower.Value() - 10); break;
    case vk::PageUp: scrPower.Set(scrPower.Value() + 10); break;
    case vk::Space: Fire(); break;
    case vk::Home: scrPower.Set(1000); break;
    case vk::End: scrPower.Set(40); break;
    case vk::Insert: scrAngle.Set(90); break;
    case vk::Delete: scrAngle.Set(-90); break;
    default: break;
    }
}

void Game::Form_KeyUp(std::int16_t, std::int16_t) { KeyHeld = kFalse; }

}  // namespace dunivo
