// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/surface.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "types/rounding.h"

namespace dunivo {

namespace {

// A bound of a shape in whole pixels, held to just outside 0..limit before it becomes an
// int: a coordinate far off the field must clip, not overflow.
int PixelBound(double value, int limit) {
    return static_cast<int>(std::clamp(value, -1.0, static_cast<double>(limit)));
}

}  // namespace

Surface::Surface(int width, int height)
    : width_(width),
      height_(height),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0xff000000u),
      changes_(width, height) {}

void Surface::SetBackColor(Colour colour) {
    backColor_ = colour;
    changes_.TouchAll();
    watch_.TouchAll();
    std::fill(pixels_.begin(), pixels_.end(), Opaque(colour));
}

std::size_t Surface::FillCapsule(double ax, double ay, double bx, double by, double radius, Colour colour) {
    const int top = std::max(0, PixelBound(std::floor(std::min(ay, by) - radius), height_));
    const int bottom = std::min(height_ - 1, PixelBound(std::ceil(std::max(ay, by) + radius), height_));
    const double dx = bx - ax;
    const double dy = by - ay;
    const double length = std::sqrt(dx * dx + dy * dy);
    const double inverseDx = dx == 0 ? 0 : 1 / dx;
    const double inverseDy = dy == 0 ? 0 : 1 / dy;
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    // Pixels within `radius` of the segment. A capsule is convex, so each row meets it in one
    // run: the hull of the runs of the two end discs and of the band between them.
    std::size_t painted = 0;
    for (int y = top; y <= bottom; ++y) {
        double lo = kInfinity, hi = -kInfinity;
        for (auto [cx, cy] : {std::pair{ax, ay}, std::pair{bx, by}}) {
            const double h2 = radius * radius - (y - cy) * (y - cy);
            if (h2 < 0) continue;
            const double h = std::sqrt(h2);
            lo = std::min(lo, cx - h);
            hi = std::max(hi, cx + h);
        }
        if (length > 0) {
            // The band: 0 <= along <= length^2 and |across| <= radius * length, both linear in x.
            double bandLo = -kInfinity, bandHi = kInfinity;
            auto within = [&](double a, double inverse, double b, double low, double high) {
                if (a == 0) {
                    if (b < low || b > high) bandLo = kInfinity;
                    return;
                }
                const double x1 = (low - b) * inverse, x2 = (high - b) * inverse;
                bandLo = std::max(bandLo, std::min(x1, x2));
                bandHi = std::min(bandHi, std::max(x1, x2));
            };
            within(dx, inverseDx, (y - ay) * dy - ax * dx, 0, length * length);
            within(dy, inverseDy, -ax * dy - (y - ay) * dx, -radius * length, radius * length);
            if (bandLo <= bandHi) {
                lo = std::min(lo, bandLo);
                hi = std::max(hi, bandHi);
            }
        }
        if (lo > hi) continue;
        constexpr double kSlack = 1e-9;  // keeps pixels exactly on the edge inside
        const int first = std::max(0, PixelBound(std::ceil(lo - kSlack), width_));
        const int last = std::min(width_ - 1, PixelBound(std::floor(hi + kSlack), width_));
        if (first > last) continue;
        Touch(y, first, last);
        std::fill_n(pixels_.begin() + static_cast<std::ptrdiff_t>(Index(first, y)), last - first + 1, Opaque(colour));
        painted += static_cast<std::size_t>(last - first + 1);
    }
    return painted;
}

std::size_t Surface::Line(double x1, double y1, double x2, double y2) {
    const double scale = Scale();
    const int width = std::max(DrawWidth, 1);
    // An even pen has no middle pixel; centring it half a pixel up and left gives it its
    // full width instead of one row more.
    const double shift = width % 2 == 0 ? 0.5 : 0.0;
    return FillCapsule(x1 / scale - shift, y1 / scale - shift, x2 / scale - shift, y2 / scale - shift, width / 2.0,
                       ForeColor);
}

std::size_t Surface::Box(double x1, double y1, double x2, double y2, Colour colour) {
    const double scale = Scale();
    return FillPixels(CInt(x1 / scale), CInt(y1 / scale), CInt(x2 / scale), CInt(y2 / scale), colour);
}

std::size_t Surface::FillPixels(int left, int top, int right, int bottom, Colour colour) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width_ - 1);
    bottom = std::min(bottom, height_ - 1);
    if (left > right || top > bottom) return 0;
    for (int y = top; y <= bottom; ++y) {
        Touch(y, left, right);
        std::fill_n(pixels_.begin() + static_cast<std::ptrdiff_t>(Index(left, y)), right - left + 1, Opaque(colour));
    }
    return static_cast<std::size_t>(right - left + 1) * static_cast<std::size_t>(bottom - top + 1);
}

std::size_t Surface::Circle(double x, double y, double radius, Colour colour) {
    const double scale = Scale();
    const double cx = x / scale;
    const double cy = y / scale;
    const double r = std::abs(radius) / scale;
    const int pen = std::max(DrawWidth, 1);
    if (r < 1) {
        // Too small to cover a pixel: a dot the size of the pen, centred on the pixel the
        // centre lies in (an even pen half a pixel up and left, as in Line).
        const int left = CInt(cx) - pen / 2;
        const int top = CInt(cy) - pen / 2;
        return FillPixels(left, top, left + pen - 1, top + pen - 1, colour);
    }
    // The pen runs just inside the circle's edge; what lies inside the pen gets the fill.
    const double inner = std::max(r - pen, 0.0);
    const int left = std::max(0, PixelBound(std::floor(cx - r), width_));
    const int right = std::min(width_ - 1, PixelBound(std::ceil(cx + r), width_));
    const int top = std::max(0, PixelBound(std::floor(cy - r), height_));
    const int bottom = std::min(height_ - 1, PixelBound(std::ceil(cy + r), height_));
    std::size_t painted = 0;
    for (int py = top; py <= bottom; ++py) {
        Touch(py, left, right);
        for (int px = left; px <= right; ++px) {
            const double d2 = (px - cx) * (px - cx) + (py - cy) * (py - cy);
            if (d2 > r * r) continue;
            Put(px, py, d2 < inner * inner ? FillColor : colour);
            ++painted;
        }
    }
    return painted;
}

std::int32_t Surface::Point(double x, double y) const {
    const double scale = Scale();
    const int px = CInt(x / scale);
    const int py = CInt(y / scale);
    if (!Inside(px, py)) return -1;
    return static_cast<std::int32_t>(PixelAt(px, py));
}

namespace {

// The border colours of a fill, as the buffer stores them; N is known at compile time so
// that the test in the fill's inner loop is a couple of compares.
template <std::size_t N>
struct Borders {
    std::array<std::uint32_t, N> colours;
    bool has(std::uint32_t pixel) const {
        for (std::uint32_t c : colours)
            if (pixel == c) return true;
        return false;
    }
};

}  // namespace

std::size_t Surface::FloodFillWithin(int x, int y, const Colour* borders, std::size_t count) {
    auto stored = [&](std::size_t i) { return Opaque(borders[i]); };
    switch (count) {
    case 1: return FloodFillBounded(x, y, Borders<1>{{stored(0)}});
    case 2: return FloodFillBounded(x, y, Borders<2>{{stored(0), stored(1)}});
    case 3: return FloodFillBounded(x, y, Borders<3>{{stored(0), stored(1), stored(2)}});
    default: return FloodFillBounded(x, y, Borders<kMostBorders>{{stored(0), stored(1), stored(2), stored(3)}});
    }
}

template <typename BorderSet>
std::size_t Surface::FloodFillBounded(int x, int y, const BorderSet& borders) {
    if (!Inside(x, y) || borders.has(pixels_[Index(x, y)])) return 0;
    const std::uint32_t fill = Opaque(FillColor);
    if (borders.has(fill)) {
        // What is painted becomes a border itself, so no pixel is visited twice.
        return SpanFill(
            x, y, [&](std::size_t i) { return !borders.has(pixels_[i]); }, [&](std::size_t i) { pixels_[i] = fill; });
    }
    // Otherwise painted pixels must be remembered, or the fill would walk over them again.
    std::vector<bool> visited(pixels_.size(), false);
    return SpanFill(
        x, y, [&](std::size_t i) { return !visited[i] && !borders.has(pixels_[i]); },
        [&](std::size_t i) {
            pixels_[i] = fill;
            visited[i] = true;
        });
}

// A scanline fill that keeps segments, not pixels, on an explicit stack: each pixel is
// looked at about twice, and a whole field cannot overflow the call stack.
template <typename Open, typename Paint>
std::size_t Surface::SpanFill(int x, int y, Open open, Paint paint) {
    std::vector<FillSegment>& stack = fillStack_;
    stack.clear();
    auto push = [&](int row, int left, int right, int dy) {
        if (row + dy >= 0 && row + dy < height_) stack.push_back({row, left, right, dy});
    };
    push(y, x, x, 1);
    push(y + 1, x, x, -1);
    std::size_t painted = 0;
    while (!stack.empty()) {
        const FillSegment seg = stack.back();
        stack.pop_back();
        const int row = seg.y + seg.dy;
        const std::size_t base = Index(0, row);
        auto isOpen = [&](int px) { return open(base + static_cast<std::size_t>(px)); };
        // The segment [left, right] of the row before this one was painted: every run of
        // open pixels in this row that touches it is painted, and whatever part of a run
        // reaches beyond the segment is explored back in the other direction too.
        int px = seg.left;
        while (px <= seg.right) {
            if (!isOpen(px)) {
                ++px;
                continue;
            }
            int first = px;
            if (px == seg.left)
                while (first > 0 && isOpen(first - 1)) --first;
            int last = px;
            while (last + 1 < width_ && isOpen(last + 1)) ++last;
            Touch(row, first, last);
            for (int i = first; i <= last; ++i) paint(base + static_cast<std::size_t>(i));
            push(row, first, last, seg.dy);
            if (first < seg.left) push(row, first, seg.left - 1, -seg.dy);
            if (last > seg.right) push(row, seg.right + 1, last, -seg.dy);
            painted += static_cast<std::size_t>(last - first + 1);
            px = last + 2;
        }
    }
    return painted;
}

std::size_t Surface::BitBlt(int x, int y, int w, int h, const PixelMap& sprite) {
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    const int right = std::min({x + std::min(w, sprite.width), width_});
    const int bottom = std::min({y + std::min(h, sprite.height), height_});
    if (left >= right || top >= bottom) return 0;
    for (int py = top; py < bottom; ++py) {
        const std::uint32_t* from = &sprite.argb[static_cast<std::size_t>((py - y) * sprite.width + (left - x))];
        Touch(py, left, right - 1);
        std::uint32_t* to = &pixels_[Index(left, py)];
        for (int px = left; px < right; ++px) *to++ = Opaque(*from++ & 0x00ffffffu);
    }
    return static_cast<std::size_t>(right - left) * static_cast<std::size_t>(bottom - top);
}

}  // namespace dunivo
