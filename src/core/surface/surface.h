// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "surface/pixel_map.h"
#include "types/colour.h"

namespace dunivo {

enum class ScaleMode { Twips, Pixels };

constexpr double kTwipsPerPixel = 15.0;

enum class MousePointer { Default, Arrow, Custom };

// A pixel rectangle, half-open: [left, right) x [top, bottom).
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool empty() const { return right <= left || bottom <= top; }
    void unite(const PixelRect& other);
};

// The playfield raster: a persistent 24-bit image with exact colours and the drawing
// operations the game uses. Coordinates of Line, Circle and Point pass through the scale
// mode; FloodFill and BitBlt take whole pixels. Drawing outside the image is clipped.
// A coordinate names the pixel it falls in, rounded to the nearest whole pixel.
class Surface {
public:
    Surface(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }

    ScaleMode scaleMode = ScaleMode::Pixels;
    int DrawWidth = 1;
    Colour ForeColor = 0;
    Colour FillColor = 0;
    MousePointer mousePointer = MousePointer::Default;

    Colour BackColor() const { return backColor_; }
    // Setting the back colour clears the whole image to it.
    void SetBackColor(Colour colour);

    // Field units per pixel in the current scale mode.
    double Scale() const { return scaleMode == ScaleMode::Twips ? kTwipsPerPixel : 1.0; }

    // A stroke DrawWidth wide in ForeColor, each end capped by a disc of that diameter.
    void Line(double x1, double y1, double x2, double y2);
    // The filled box between two corners, both corner pixels included.
    void Box(double x1, double y1, double x2, double y2, Colour colour);
    // Outline in `colour` (pen DrawWidth), inside filled with FillColor. A circle too small
    // to cover a pixel is a dot the size of the pen at the pixel its centre lies in.
    void Circle(double x, double y, double radius, Colour colour);
    // The colour at a point, or -1 outside the image.
    std::int32_t Point(double x, double y) const;

    // Paints FillColor over every pixel reachable from (x, y) through 4-neighbours whose
    // colour is none of `borders`. Nothing happens when (x, y) itself is a border colour
    // or outside the image. Returns the number of pixels painted.
    std::size_t FloodFill(int x, int y, std::initializer_list<Colour> borders);
    // Copies the sprite's top-left w x h pixels to (x, y).
    void BitBlt(int x, int y, int w, int h, const PixelMap& sprite);

    // Pixel access for the screen and for tests.
    Colour PixelAt(int x, int y) const { return pixels_[index(x, y)] & 0x00ffffffu; }
    const std::uint32_t* Bits() const { return pixels_.data(); }

    // What changed since the screen last took it.
    PixelRect TakeDirty();

private:
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
    }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    void put(int x, int y, Colour colour) { pixels_[index(x, y)] = 0xff000000u | colour; }
    void markDirty(int left, int top, int right, int bottom);
    // The box of whole pixels between two corners, both included, clipped.
    void fillPixels(int left, int top, int right, int bottom, Colour colour);
    void fillCapsule(double ax, double ay, double bx, double by, double radius, Colour colour);
    template <typename BorderSet>
    std::size_t floodFill(int x, int y, const BorderSet& borders);
    template <typename Open, typename Paint>
    std::size_t spanFill(int x, int y, Open open, Paint paint);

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
    PixelRect dirty_;
    std::vector<FillSegment> fillStack_;  // scratch of FloodFill, kept to spare an allocation a tick
};

}  // namespace dunivo
