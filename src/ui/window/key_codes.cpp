// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/key_codes.h"

#include <utility>

#include "types/virtual_keys.h"

namespace dunivo::ui {

namespace {

// The keypad's arrows, Page keys, Home, End, Insert and Delete come as these same keys, with
// the keypad modifier, while Num Lock is off; with it on they are digits, which the game ignores.
constexpr std::pair<Qt::Key, std::int16_t> kGameKeys[] = {
    {Qt::Key_Space, vk::Space},   {Qt::Key_PageUp, vk::PageUp}, {Qt::Key_PageDown, vk::PageDown},
    {Qt::Key_End, vk::End},       {Qt::Key_Home, vk::Home},     {Qt::Key_Left, vk::Left},
    {Qt::Key_Up, vk::Up},         {Qt::Key_Right, vk::Right},   {Qt::Key_Down, vk::Down},
    {Qt::Key_Insert, vk::Insert}, {Qt::Key_Delete, vk::Delete}, {Qt::Key_F4, vk::F4},
};

}  // namespace

std::int16_t VirtualKeyCode(const QKeyEvent* event) {
    for (const auto& [key, code] : kGameKeys)
        if (event->key() == key) return code;
    return vk::None;
}

std::int16_t ModifierMask(Qt::KeyboardModifiers modifiers) {
    std::int16_t mask = 0;
    if (modifiers & Qt::ShiftModifier) mask |= vk::ShiftMask;
    if (modifiers & Qt::ControlModifier) mask |= vk::CtrlMask;
    if (modifiers & Qt::AltModifier) mask |= vk::AltMask;
    return mask;
}

}  // namespace dunivo::ui
