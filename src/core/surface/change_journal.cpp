// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/change_journal.h"

#include <algorithm>

namespace dunivo {

ChangeJournal::ChangeJournal(int width, int height)
    : width_(width),
      height_(height),
      stretchesPerRow_((width + kStretch - 1) / kStretch),
      touched_((static_cast<std::size_t>(stretchesPerRow_) * static_cast<std::size_t>(height) + 63) / 64) {}

void ChangeJournal::save(const std::uint32_t* image, int y, int stretch) {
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
    std::copy(from, from + std::min(kStretch, width_ - x), saved.pixels.begin());
}

ChangeJournal::Place ChangeJournal::place(const std::uint32_t* image, const Saved& saved) const {
    const int y = static_cast<int>(saved.stretch) / stretchesPerRow_;
    const int x = static_cast<int>(saved.stretch) % stretchesPerRow_ * kStretch;
    const int count = std::min(kStretch, width_ - x);
    return {image + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + x, x, y, count};
}

DirtyRegion ChangeJournal::Take(const std::uint32_t* image) {
    DirtyRegion changed;
    if (all_) {
        changed.Add({0, 0, width_, height_});
    } else {
        for (const Saved& saved : saved_) {
            const auto [now, x, y, count] = place(image, saved);
            int first = 0;
            while (first < count && now[first] == saved.pixels[first]) ++first;
            if (first == count) continue;
            int last = count - 1;
            while (now[last] == saved.pixels[last]) --last;
            changed.Add({x + first, y, x + last + 1, y + 1});
        }
    }
    Restart();
    return changed;
}

bool ChangeJournal::Differs(const std::uint32_t* image) {
    const bool differs = all_ || std::any_of(saved_.begin(), saved_.end(), [&](const Saved& saved) {
                             const Place at = place(image, saved);
                             return !std::equal(at.now, at.now + at.count, saved.pixels.begin());
                         });
    Restart();
    return differs;
}

void ChangeJournal::Restart() {
    // Only saved stretches are marked, so unmarking them clears every mark: a take after a
    // few changes costs a few steps, not one for every word of the field's marks.
    for (const Saved& saved : saved_) touched_[saved.stretch / 64] &= ~(std::uint64_t{1} << (saved.stretch % 64));
    saved_.clear();
    all_ = false;
}

}  // namespace dunivo
