// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/dirty_region.h"

#include <algorithm>
#include <iterator>

namespace dunivo {

// Gathers changed rectangles into a short list whose members stay more than kMergeGap pixels
// apart. A new rectangle first swallows its near neighbours, and a full list makes it merge with
// the cheapest one. That spacing lets the total area be a plain sum.
void PixelRect::unite(const PixelRect& other) {
    if (other.empty()) return;
    // Taking the other whole keeps the corners of an empty box, such as the 0, 0 that bounds
    // starts from, out of the union.
    if (empty()) {
        *this = other;
        return;
    }
    left = std::min(left, other.left);
    top = std::min(top, other.top);
    right = std::max(right, other.right);
    bottom = std::max(bottom, other.bottom);
}

namespace {

bool Near(const PixelRect& a, const PixelRect& b) {
    const int gap = DirtyRegion::kMergeGap;
    // Both axes must be close: with rows overlapping, a right edge at 10 is near a left edge at 14
    // but not at 15.
    return a.left - gap <= b.right && b.left - gap <= a.right && a.top - gap <= b.bottom && b.top - gap <= a.bottom;
}

PixelRect United(PixelRect a, const PixelRect& b) {
    a.unite(b);
    return a;
}

}  // namespace

void DirtyRegion::add(PixelRect rect) {
    if (rect.empty()) return;
    // A union can reach further rectangles, so absorb until none is near.
    for (auto near = rects_.end(); (near = std::find_if(rects_.begin(), rects_.end(), [&](const PixelRect& r) {
                                        return Near(r, rect);
                                    })) != rects_.end();) {
        // United before the erase, which invalidates the iterator.
        rect.unite(*near);
        rects_.erase(near);
    }
    if (rects_.size() < kMaxRects) {
        rects_.push_back(rect);
        return;
    }
    // Full: merge the new one with the rectangle that grows the least by it.
    const auto cheapest = std::min_element(rects_.begin(), rects_.end(), [&](const PixelRect& a, const PixelRect& b) {
        return United(a, rect).area() - a.area() < United(b, rect).area() - b.area();
    });
    rect.unite(*cheapest);
    rects_.erase(cheapest);
    // Goes through add again because the union may now be near others; the erase freed a slot, so
    // this call cannot find the list full.
    add(rect);
}

PixelRect DirtyRegion::bounds() const {
    PixelRect box;
    for (const PixelRect& r : rects_) box.unite(r);
    return box;
}

long DirtyRegion::area() const {
    long total = 0;
    for (const PixelRect& r : rects_) total += r.area();
    return total;
}

}  // namespace dunivo
