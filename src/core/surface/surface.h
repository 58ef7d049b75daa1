// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "surface/change_journal.h"
#include "surface/pixel_map.h"
#include "surface/write_watch.h"
#include "types/colour.h"

namespace dunivo {

enum class ScaleMode { Twips, Pixels };

constexpr double kTwipsPerPixel = 15.0;

// The playfield raster: a persistent 24-bit image with exact colours and the drawing
// operations the game uses. Coordinates of Line, Circle and Point pass through the scale
// mode; FloodFill and BitBlt take whole pixels. Drawing outside the image is clipped.
// A coordinate names the pixel it falls in, rounded to the nearest whole pixel.
class Surface {
public:
    Surface(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }

    dunivo::ScaleMode ScaleMode = ScaleMode::Pixels;
    int DrawWidth = 1;
    Colour ForeColor = 0;
    Colour FillColor = 0;

    Colour BackColor() const { return backColor_; }
    // Setting the back colour clears the whole image to it.
    void SetBackColor(Colour colour);

    // Field units per pixel in the current scale mode.
    double Scale() const { return ScaleMode == ScaleMode::Twips ? kTwipsPerPixel : 1.0; }

    // Each drawing operation returns the number of pixels it painted, inside the image.

    // A stroke DrawWidth wide in ForeColor, each end capped by a disc of that diameter.
    std::size_t Line(double x1, double y1, double x2, double y2);
    // The filled box between two corners, both corner pixels included.
    std::size_t Box(double x1, double y1, double x2, double y2, Colour colour);
    // Outline in `colour` (pen DrawWidth), inside filled with FillColor. A circle too small
    // to cover a pixel is a dot the size of the pen at the pixel its centre lies in.
    std::size_t Circle(double x, double y, double radius, Colour colour);
    // The colour at a point, or -1 outside the image.
    std::int32_t Point(double x, double y) const;

    // Paints FillColor over every pixel reachable from (x, y) through 4-neighbours whose
    // colour is none of `borders`. Nothing happens when (x, y) itself is a border colour
    // or outside the image. The fill's inner loop
    // compares each pixel with every border colour, so it takes at most kMostBorders.
    template <std::size_t N>
    std::size_t FloodFill(int x, int y, const Colour (&borders)[N]) {
        static_assert(N >= 1 && N <= kMostBorders, "a fill takes one to four border colours");
        return FloodFillWithin(x, y, borders, N);
    }
    static constexpr std::size_t kMostBorders = 4;
    // Copies the sprite's top-left w x h pixels to (x, y).
    std::size_t BitBlt(int x, int y, int w, int h, const PixelMap& sprite);

    // Pixel access for the screen and for tests.
    Colour PixelAt(int x, int y) const { return pixels_[Index(x, y)] & 0x00ffffffu; }
    const std::uint32_t* Bits() const { return pixels_.data(); }

    // Whether anything was drawn since the screen last took the changes.
    bool Touched() const { return changes_.Touched(); }
    // The pixels that differ from what the screen last took.
    DirtyRegion TakeDirty() { return changes_.Take(pixels_.data()); }

    // Whether anything was drawn into the boxes last given to Watch since then.
    void Watch(const std::array<PixelRect, WriteWatch::kBoxes>& boxes) { watch_.Set(boxes); }
    bool WatchedTouched() const { return watch_.Touched(); }

private:
    std::size_t Index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
    }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    void Put(int x, int y, Colour colour) { pixels_[Index(x, y)] = Opaque(colour); }
    // Before writing pixels [left, right] of row y, both included.
    void Touch(int y, int left, int right) {
        changes_.Touch(pixels_.data(), y, left, right + 1);
        watch_.Touch(y, left, right + 1);
    }
    // The box of whole pixels between two corners, both included, clipped.
    std::size_t FillPixels(int left, int top, int right, int bottom, Colour colour);
    std::size_t FillCapsule(double ax, double ay, double bx, double by, double radius, Colour colour);
    std::size_t FloodFillWithin(int x, int y, const Colour* borders, std::size_t count);
    template <typename BorderSet>
    std::size_t FloodFillBounded(int x, int y, const BorderSet& borders);
    template <typename Open, typename Paint>
    std::size_t SpanFill(int x, int y, Open open, Paint paint);

    struct FillSegment {
        int y;
        int left;
        int right;
        int dy;
    };

    int width_;
    int height_;
    Colour backColor_ = 0;
    std::vector<std::uint32_t> pixels_;
    ChangeJournal changes_;
    WriteWatch watch_;
    std::vector<FillSegment> fillStack_;  // scratch of FloodFill, kept to spare an allocation a tick
};

}  // namespace dunivo
