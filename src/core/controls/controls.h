// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "surface/pixel_map.h"
#include "surface/surface.h"
#include "types/colour.h"

namespace dunivo {

// A horizontal scroll bar as the game sees it. Set() runs the change handler inside the
// call, and only when the value really changed; a value outside Min..Max fails and
// leaves the bar as it was, so "resume next" code simply ignores the result.
class ScrollBar {
public:
    ScrollBar(int min, int max, int smallChange, int largeChange, int value)
        : Min(min), Max(max), SmallChange(smallChange), LargeChange(largeChange), value_(value) {}

    const int Min;
    const int Max;
    const int SmallChange;
    const int LargeChange;

    int Value() const { return value_; }
    bool Set(int value);

    // The change event (scrAngle_Change and the like).
    std::function<void()> Change;

private:
    int value_;
};

// A label: the caption reads back exactly the text last set.
struct Label {
    std::string Caption;
    Colour ForeColor = 0;
};

struct CheckBox {
    std::uint8_t Value = 0;  // 0 clear, 1 ticked
};

// A timer: while Enabled it ticks about every Interval ms. The flight timer is driven by the
// game's own clock (Game::RunTimer), the settings dialog's preview by the front end.
struct Timer {
    int Interval = 0;
    bool Enabled = false;
};

enum class MousePointer { Default, Arrow, Custom };

// The playfield: its raster, and the pointer the screen shows over it.
struct PictureBox : Surface {
    using Surface::Surface;
    MousePointer mousePointer = MousePointer::Default;
};

// A hidden picture inside the playfield: its place is kept in pixels and read through
// the field's current scale mode, like the field's own drawing coordinates.
class SpritePicture {
public:
    SpritePicture(const Surface& container, const PixelMap& image, double leftPx, double topPx)
        : container_(container), image_(image), leftPx_(leftPx), topPx_(topPx) {}

    double Left() const { return leftPx_ * container_.Scale(); }
    double Top() const { return topPx_ * container_.Scale(); }
    double Width() const { return image_.width * container_.Scale(); }
    double Height() const { return image_.height * container_.Scale(); }
    void Move(double left, double top) {
        leftPx_ = left / container_.Scale();
        topPx_ = top / container_.Scale();
    }
    const PixelMap& Image() const { return image_; }

private:
    const Surface& container_;
    const PixelMap& image_;
    double leftPx_;
    double topPx_;
};

}  // namespace dunivo
