// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>

#include "surface/dirty_region.h"

namespace dunivo {

// Whether anything has been drawn into a few boxes of an image since they were named: a
// caller that would only draw the same pixels again learns that its part is as it left it.
// It starts touched, and so does a copy: the image is new to whoever named the boxes.
class WriteWatch {
public:
    static constexpr std::size_t kBoxes = 2;

    WriteWatch() = default;
    WriteWatch(const WriteWatch&) {}
    WriteWatch& operator=(const WriteWatch&) {
        touched_ = true;
        return *this;
    }

    void Set(const std::array<PixelRect, kBoxes>& boxes) {
        boxes_ = boxes;
        touched_ = false;
    }
    bool Touched() const { return touched_; }

    // Called before pixels [left, right) of row y are written.
    void Touch(int y, int left, int right) {
        if (touched_) return;
        for (const PixelRect& box : boxes_)
            if (y >= box.top && y < box.bottom && left < box.right && right > box.left) touched_ = true;
    }
    void TouchAll() { touched_ = true; }

private:
    std::array<PixelRect, kBoxes> boxes_{};
    bool touched_ = true;
};

}  // namespace dunivo
