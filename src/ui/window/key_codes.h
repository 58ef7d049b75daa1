// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QKeyEvent>
#include <cstdint>

namespace dunivo::ui {

// The game's code for a Qt key (see types/virtual_keys.h); a key the game does not read comes as
// vk::None, which still counts as a key being held.
std::int16_t VirtualKeyCode(const QKeyEvent* event);

// The game's modifier mask: Shift, Ctrl and Alt; the keypad and Meta modifiers are not in it.
std::int16_t ModifierMask(Qt::KeyboardModifiers modifiers);

}  // namespace dunivo::ui
