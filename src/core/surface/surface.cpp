#include "surface/surface.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace dunivo {

std::int32_t CInt(double value) {
    const double rounded = std::nearbyint(value);
    if (rounded >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (rounded <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(rounded);
}

void PixelRect::unite(const PixelRect& other) {
    if (other.empty()) return;
    if (empty()) {
        *this = other;
        return;
    }
    left = std::min(left, other.left);
    top = std::min(top, other.top);
    right = std::max(right, other.right);
    bottom = std::max(bottom, other.bottom);
}

Surface::Surface(int width, int height)
    : width_(width), height_(height),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0xff000000u) {
    markDirty(0, 0, width_, height_);
}

void Surface::SetBackColor(Colour colour) {
    backColor_ = colour;
    std::fill(pixels_.begin(), pixels_.end(), 0xff000000u | colour);
    markDirty(0, 0, width_, height_);
}

void Surface::markDirty(int left, int top, int right, int bottom) {
    PixelRect r{std::max(left, 0), std::max(top, 0), std::min(right, width_), std::min(bottom, height_)};
    dirty_.unite(r);
}

PixelRect Surface::TakeDirty() { return std::exchange(dirty_, PixelRect{}); }

void Surface::fillCapsule(double ax, double ay, double bx, double by, double radius, Colour colour) {
    const int left = std::max(0, static_cast<int>(std::floor(std::min(ax, bx) - radius)));
    const int right = std::min(width_ - 1, static_cast<int>(std::ceil(std::max(ax, bx) + radius)));
    const int top = std::max(0, static_cast<int>(std::floor(std::min(ay, by) - radius)));
    const int bottom = std::min(height_ - 1, static_cast<int>(std::ceil(std::max(ay, by) + radius)));
    if (left > right || top > bottom) return;

    const double dx = bx - ax;
    const double dy = by - ay;
    const double lengthSquared = dx * dx + dy * dy;
    const double radiusSquared = radius * radius;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            double t = 0.0;
            if (lengthSquared > 0.0) t = std::clamp(((x - ax) * dx + (y - ay) * dy) / lengthSquared, 0.0, 1.0);
            const double ex = x - (ax + t * dx);
            const double ey = y - (ay + t * dy);
            if (ex * ex + ey * ey <= radiusSquared) put(x, y, colour);
        }
    }
    markDirty(left, top, right + 1, bottom + 1);
}

void Surface::Line(double x1, double y1, double x2, double y2) {
    const double scale = Scale();
    const int width = std::max(DrawWidth, 1);
    // An even pen has no middle pixel; centring it half a pixel up and left gives it its
    // full width instead of one row more.
    const double shift = width % 2 == 0 ? 0.5 : 0.0;
    fillCapsule(x1 / scale - shift, y1 / scale - shift, x2 / scale - shift, y2 / scale - shift, width / 2.0,
                ForeColor);
}

void Surface::Box(double x1, double y1, double x2, double y2, Colour colour) {
    const double scale = Scale();
    int left = CInt(x1 / scale);
    int right = CInt(x2 / scale);
    int top = CInt(y1 / scale);
    int bottom = CInt(y2 / scale);
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width_ - 1);
    bottom = std::min(bottom, height_ - 1);
    if (left > right || top > bottom) return;
    for (int y = top; y <= bottom; ++y)
        std::fill_n(pixels_.begin() + static_cast<std::ptrdiff_t>(index(left, y)), right - left + 1,
                    0xff000000u | colour);
    markDirty(left, top, right + 1, bottom + 1);
}

void Surface::Circle(double x, double y, double radius, Colour colour) {
    const double scale = Scale();
    const double cx = x / scale;
    const double cy = y / scale;
    const double r = std::abs(radius) / scale;
    const double pen = std::max(DrawWidth, 1);
    const double inner = std::max(r - pen, 0.0);

    const int left = std::max(0, static_cast<int>(std::floor(cx - r)));
    const int right = std::min(width_ - 1, static_cast<int>(std::ceil(cx + r)));
    const int top = std::max(0, static_cast<int>(std::floor(cy - r)));
    const int bottom = std::min(height_ - 1, static_cast<int>(std::ceil(cy + r)));
    bool painted = false;
    for (int py = top; py <= bottom; ++py) {
        for (int px = left; px <= right; ++px) {
            const double d2 = (px - cx) * (px - cx) + (py - cy) * (py - cy);
            if (d2 > r * r) continue;
            put(px, py, d2 > inner * inner ? colour : FillColor);
            painted = true;
        }
    }
    if (painted) {
        markDirty(left, top, right + 1, bottom + 1);
        return;
    }
    const int px = CInt(cx);
    const int py = CInt(cy);
    if (!inside(px, py)) return;
    put(px, py, colour);
    markDirty(px, py, px + 1, py + 1);
}

std::int32_t Surface::Point(double x, double y) const {
    const double scale = Scale();
    const int px = CInt(x / scale);
    const int py = CInt(y / scale);
    if (!inside(px, py)) return -1;
    return static_cast<std::int32_t>(PixelAt(px, py));
}

std::size_t Surface::FloodFill(int x, int y, std::initializer_list<Colour> borders) {
    if (!inside(x, y)) return 0;
    const std::uint32_t fill = 0xff000000u | FillColor;
    const bool fillIsBorder = std::find(borders.begin(), borders.end(), FillColor) != borders.end();
    // Pixels already painted count as borders; when the fill colour is not a border itself
    // they have to be remembered, or the fill would walk over them again and again.
    std::vector<bool> visited;
    if (!fillIsBorder) visited.assign(pixels_.size(), false);
    auto blocked = [&](int px, int py) {
        const std::size_t i = index(px, py);
        if (!fillIsBorder && visited[i]) return true;
        const Colour c = pixels_[i] & 0x00ffffffu;
        return std::find(borders.begin(), borders.end(), c) != borders.end();
    };
    if (blocked(x, y)) return 0;

    std::size_t painted = 0;
    int minX = x, maxX = x, minY = y, maxY = y;
    std::vector<std::pair<int, int>> stack{{x, y}};
    while (!stack.empty()) {
        auto [sx, sy] = stack.back();
        stack.pop_back();
        if (blocked(sx, sy)) continue;
        int left = sx;
        while (left > 0 && !blocked(left - 1, sy)) --left;
        int right = sx;
        while (right + 1 < width_ && !blocked(right + 1, sy)) ++right;
        for (int px = left; px <= right; ++px) {
            const std::size_t i = index(px, sy);
            pixels_[i] = fill;
            if (!fillIsBorder) visited[i] = true;
        }
        painted += static_cast<std::size_t>(right - left + 1);
        minX = std::min(minX, left);
        maxX = std::max(maxX, right);
        minY = std::min(minY, sy);
        maxY = std::max(maxY, sy);
        for (int ny : {sy - 1, sy + 1}) {
            if (ny < 0 || ny >= height_) continue;
            bool inRun = false;
            for (int px = left; px <= right; ++px) {
                const bool open = !blocked(px, ny);
                if (open && !inRun) stack.emplace_back(px, ny);
                inRun = open;
            }
        }
    }
    markDirty(minX, minY, maxX + 1, maxY + 1);
    return painted;
}

void Surface::BitBlt(int x, int y, int w, int h, const PixelMap& sprite) {
    w = std::min(w, sprite.width);
    h = std::min(h, sprite.height);
    for (int sy = 0; sy < h; ++sy) {
        for (int sx = 0; sx < w; ++sx) {
            if (inside(x + sx, y + sy)) put(x + sx, y + sy, sprite.at(sx, sy) & 0x00ffffffu);
        }
    }
    markDirty(x, y, x + w, y + h);
}

}  // namespace dunivo
