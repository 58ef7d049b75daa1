// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/controls.h"

namespace dunivo {

// Moves the bar, storing the value before Change runs so that the handler reads the new one.
bool ScrollBar::Set(int value) {
    if (value < Min || value > Max) return false;
    if (value == value_) return true;
    value_ = value;
    if (Change) Change();
    return true;
}

}  // namespace dunivo
