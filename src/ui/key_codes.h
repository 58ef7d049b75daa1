// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QKeyEvent>
#include <cstdint>

namespace dunivo::ui {

// The Windows virtual-key code of a Qt key, which is what the game's key handler speaks.
// A key with no such code comes as 0: it still counts as a key being held.
std::int16_t VirtualKeyCode(const QKeyEvent* event);

// Shift 1, Ctrl 2, Alt 4.
std::int16_t ModifierMask(Qt::KeyboardModifiers modifiers);

}  // namespace dunivo::ui
