// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/change_journal.h"

#include <algorithm>

namespace dunivo {

// Holds the old pixels of stretches about to be written and later reports, for each one, the span
// that really differs. Touch calls Save on a stretch's first write; Take compares, then resets the
// bits, the copies and the whole-image flag together, since a bit left set would keep the next
// write from being saved.
ChangeJournal::ChangeJournal(int width, int height)
    : width_(width),
      height_(height),
      stretchesPerRow_((width + kStretch - 1) / kStretch),
      touched_((static_cast<std::size_t>(stretchesPerRow_) * static_cast<std::size_t>(height) + 63) / 64) {}

void ChangeJournal::Save(const std::uint32_t* image, int y, int stretch) {
    // Once this is set, Touch returns at once and Take ignores the copies already held.
    if (saved_.size() == kMaxSaved) {
        all_ = true;
        return;
    }
    const std::size_t n =
        static_cast<std::size_t>(y) * static_cast<std::size_t>(stretchesPerRow_) + static_cast<std::size_t>(stretch);
    touched_[n / 64] |= std::uint64_t{1} << (n % 64);
    Saved& saved = saved_.emplace_back();
    saved.stretch = static_cast<std::uint32_t>(n);
    const int x = stretch * kStretch;
    const std::uint32_t* from = image + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + x;
    // A row's last stretch may be short: at width 20 the third one copies min(8, 20 - 16) = 4
    // pixels.
    std::copy(from, from + std::min(kStretch, width_ - x), saved.pixels.begin());
}

DirtyRegion ChangeJournal::Take(const std::uint32_t* image) {
    DirtyRegion changed;
    if (all_) {
        changed.add({0, 0, width_, height_});
    } else {
        for (const Saved& saved : saved_) {
            // Undoes the numbering in Save: with 3 stretches a row, stretch 7 is row 2, x = 8.
            const int y = static_cast<int>(saved.stretch) / stretchesPerRow_;
            const int x = static_cast<int>(saved.stretch) % stretchesPerRow_ * kStretch;
            const int count = std::min(kStretch, width_ - x);
            const std::uint32_t* now = image + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + x;
            int first = 0;
            while (first < count && now[first] == saved.pixels[first]) ++first;
            if (first == count) continue;
            // Needs no lower bound, because the pixel at first differs and stops the loop.
            int last = count - 1;
            while (now[last] == saved.pixels[last]) --last;
            changed.add({x + first, y, x + last + 1, y + 1});
        }
    }
    std::fill(touched_.begin(), touched_.end(), 0);
    saved_.clear();
    all_ = false;
    return changed;
}

}  // namespace dunivo
