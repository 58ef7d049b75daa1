// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <vector>

namespace dunivo {

// A pixel rectangle, half-open: [left, right) x [top, bottom).
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool empty() const { return right <= left || bottom <= top; }
    long area() const { return empty() ? 0 : static_cast<long>(right - left) * (bottom - top); }
    void unite(const PixelRect& other);
    bool operator==(const PixelRect& other) const {
        return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
    }
};

// What the screen must repaint: a few rectangles. Rectangles that come within kMergeGap
// pixels of each other become one, since one copy of a slightly larger box costs less than
// two; past kMaxRects the pair whose union adds the least area is merged.
class DirtyRegion {
public:
    static constexpr int kMergeGap = 4;
    static constexpr std::size_t kMaxRects = 8;

    void add(PixelRect rect);
    bool empty() const { return rects_.empty(); }
    const std::vector<PixelRect>& rects() const { return rects_; }
    // The box round every rectangle.
    PixelRect bounds() const;
    // Pixels covered, counting each once: the rectangles never overlap.
    long area() const;

private:
    std::vector<PixelRect> rects_;
};

}  // namespace dunivo
