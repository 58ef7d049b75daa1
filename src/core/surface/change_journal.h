// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "surface/dirty_region.h"

namespace dunivo {

// Which pixels of an image differ from what the screen last took, exact to the pixel. The
// image is cut into stretches of kStretch pixels of a row; before the first write to a
// stretch since the last take, its pixels are saved. A take compares each saved stretch
// with the image, so a tank erased and drawn again the same way counts as no change.
class ChangeJournal {
public:
    static constexpr int kStretch = 8;
    // Past this many saved stretches (about 150 KB) the whole image counts as changed.
    static constexpr std::size_t kMaxSaved = 4096;

    ChangeJournal(int width, int height);

    // Called before pixels [left, right) of row y of `image` are written. Inline: every row
    // a primitive draws passes here, and most find their stretches already saved.
    void Touch(const std::uint32_t* image, int y, int left, int right) {
        if (all_ || left >= right) return;
        const std::size_t rowStart = static_cast<std::size_t>(y) * static_cast<std::size_t>(stretchesPerRow_);
        for (int s = left / kStretch; s <= (right - 1) / kStretch; ++s) {
            const std::size_t n = rowStart + static_cast<std::size_t>(s);
            if (!(touched_[n / 64] & (std::uint64_t{1} << (n % 64)))) Save(image, y, s);
        }
    }
    // Called when the whole image is about to change.
    void TouchAll() { all_ = true; }
    // Whether anything was touched since the last take (it may have changed back).
    bool Touched() const { return all_ || !saved_.empty(); }
    // What differs from the last take, and a fresh start.
    DirtyRegion Take(const std::uint32_t* image);

private:
    void Save(const std::uint32_t* image, int y, int stretch);

    struct Saved {
        std::uint32_t stretch;
        std::array<std::uint32_t, kStretch> pixels;
    };

    int width_;
    int height_;
    int stretchesPerRow_;
    std::vector<std::uint64_t> touched_;  // one bit a stretch
    std::vector<Saved> saved_;
    bool all_ = true;  // a new image has never been shown
};

}  // namespace dunivo
