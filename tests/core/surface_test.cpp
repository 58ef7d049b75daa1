// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "controls/controls.h"
#include "surface/pixel_map.h"
#include "surface/surface.h"
#include "types/colour.h"
#include "types/rounding.h"

namespace dunivo::test {
namespace {

constexpr int kW = 634;
constexpr int kH = 389;

// A sky-blue field with nothing pending for the screen.
Surface Sky(int w = kW, int h = kH) {
    Surface s(w, h);
    s.SetBackColor(kSkyCyan);
    s.TakeDirty();
    return s;
}

std::vector<Colour> Snapshot(const Surface& s) {
    std::vector<Colour> pixels;
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) pixels.push_back(s.PixelAt(x, y));
    return pixels;
}

int Changed(const Surface& s, const std::vector<Colour>& before) {
    int n = 0;
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) n += s.PixelAt(x, y) != before[static_cast<std::size_t>(y * s.Width() + x)];
    return n;
}

PixelMap Sprite(int w, int h) {
    PixelMap map{w, h, {}};
    for (int i = 0; i < w * h; ++i) map.argb.push_back(Opaque(RGB(10 + i, 20, 30)));
    return map;
}

TEST(Surface, LineIsDrawWidthWideInPixelsInEitherScaleMode) {
    struct Case {
        int width;
        ScaleMode mode;
    };
    for (const Case c : {Case{1, ScaleMode::Pixels}, Case{2, ScaleMode::Pixels}, Case{3, ScaleMode::Pixels},
                         Case{15, ScaleMode::Pixels}, Case{3, ScaleMode::Twips}, Case{15, ScaleMode::Twips}}) {
        SCOPED_TRACE("width " + std::to_string(c.width) + (c.mode == ScaleMode::Twips ? " twips" : " pixels"));
        Surface s = Sky();
        s.ScaleMode = c.mode;
        s.DrawWidth = c.width;
        s.ForeColor = kGroundGreen;
        s.Line(100 * s.Scale(), 100 * s.Scale(), 200 * s.Scale(), 100 * s.Scale());
        int column = 0;
        for (int y = 0; y < kH; ++y) column += s.PixelAt(150, y) == kGroundGreen;
        EXPECT_EQ(column, c.width);
    }
}

TEST(Surface, ThickLineEndsInRoundCaps) {
    Surface s = Sky();
    s.DrawWidth = 15;
    s.ForeColor = kGroundGreen;
    s.Line(100, 100, 200, 100);
    EXPECT_EQ(s.PixelAt(93, 100), kGroundGreen);
    EXPECT_EQ(s.PixelAt(92, 100), kSkyCyan);
    EXPECT_EQ(s.PixelAt(207, 100), kGroundGreen);
    EXPECT_EQ(s.PixelAt(208, 100), kSkyCyan);
    // A square cap would fill the corners of the end's bounding square.
    EXPECT_EQ(s.PixelAt(93, 93), kSkyCyan);
    EXPECT_EQ(s.PixelAt(207, 107), kSkyCyan);

    // A line of no length is its cap alone.
    s.Line(300, 300, 300, 300);
    EXPECT_EQ(s.PixelAt(307, 300), kGroundGreen);
    EXPECT_EQ(s.PixelAt(308, 300), kSkyCyan);
    EXPECT_EQ(s.PixelAt(300, 292), kSkyCyan);
}

// Strokes where the arithmetic meets its edge cases: shorter than a pixel, a run of one
// pixel across, rows exactly one radius from the axis, an end disc that touches a row in
// one point, and a surface taller than wide. What they paint is every pixel within half
// the pen of the segment, worked out by hand.
TEST(Surface, StrokesPaintExactlyThePixelsWithinHalfThePenOfTheirSegment) {
    struct Case {
        const char* name;
        int surfaceWidth, surfaceHeight;
        double x1, y1, x2, y2;
        int pen;
        std::set<std::pair<int, int>> painted;
    };
    const Case cases[] = {
        {"sloping, shorter than a pixel", 40, 40, 5.25, 24.5, 4.5, 24.0, 2, {{4, 23}, {4, 24}, {5, 23}, {5, 24}}},
        {"half a pixel long, right to left",
         40,
         40,
         27,
         29,
         26.5,
         29,
         3,
         {{25, 29}, {26, 28}, {26, 29}, {26, 30}, {27, 28}, {27, 29}, {27, 30}, {28, 28}, {28, 29}, {28, 30}}},
        {"level, its top and bottom rows one radius away",
         40,
         40,
         10,
         10.5,
         14,
         10.5,
         3,
         {{10, 9},  {11, 9},  {12, 9},  {13, 9},  {14, 9},  {9, 10},  {10, 10}, {11, 10},
          {12, 10}, {13, 10}, {14, 10}, {15, 10}, {9, 11},  {10, 11}, {11, 11}, {12, 11},
          {13, 11}, {14, 11}, {15, 11}, {10, 12}, {11, 12}, {12, 12}, {13, 12}, {14, 12}}},
        {"upright, its caps touching the rows above and below in one point",
         40,
         40,
         10,
         10.5,
         10,
         14.5,
         3,
         {{10, 9}, {9, 10},  {10, 10}, {11, 10}, {9, 11},  {10, 11}, {11, 11}, {9, 12},  {10, 12}, {11, 12},
          {9, 13}, {10, 13}, {11, 13}, {9, 14},  {10, 14}, {11, 14}, {9, 15},  {10, 15}, {11, 15}, {10, 16}}},
        {"steep, one pixel across",
         40,
         40,
         10,
         10,
         11,
         20,
         1,
         {{10, 10},
          {10, 11},
          {10, 12},
          {10, 13},
          {10, 14},
          {10, 15},
          {11, 15},
          {11, 16},
          {11, 17},
          {11, 18},
          {11, 19},
          {11, 20}}},
        {"flat, one pixel down",
         40,
         40,
         10,
         10,
         20,
         11,
         1,
         {{10, 10},
          {11, 10},
          {12, 10},
          {13, 10},
          {14, 10},
          {15, 10},
          {15, 11},
          {16, 11},
          {17, 11},
          {18, 11},
          {19, 11},
          {20, 11}}},
        {"low on a surface taller than wide", 8, 200, 2, 150, 5, 150, 1, {{2, 150}, {3, 150}, {4, 150}, {5, 150}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface s = Sky(c.surfaceWidth, c.surfaceHeight);
        s.DrawWidth = c.pen;
        s.ForeColor = kPureRed;
        s.Line(c.x1, c.y1, c.x2, c.y2);
        std::set<std::pair<int, int>> painted;
        for (int y = 0; y < s.Height(); ++y)
            for (int x = 0; x < s.Width(); ++x) {
                if (s.PixelAt(x, y) == kPureRed)
                    painted.emplace(x, y);
                else
                    ASSERT_EQ(s.PixelAt(x, y), kSkyCyan) << "(" << x << ", " << y << ") is neither sky nor stroke";
            }
        EXPECT_EQ(painted, c.painted);
    }
}

// A new image is opaque black, as the screen takes it, before anything is drawn on it.
TEST(Surface, ANewImageIsOpaqueBlack) {
    const Surface s(3, 2);
    EXPECT_EQ(std::vector<std::uint32_t>(s.Bits(), s.Bits() + 6), std::vector<std::uint32_t>(6, 0xff000000u));
}

// Pictures of one row and of none keep the size they were given.
TEST(Surface, PixelMapsOfOneRowAndOfNoneKeepTheirSize) {
    const PixelMap one = DecodePixelMap({"ab"}, {{'a', 0xff000001u}, {'b', 0xff000002u}});
    EXPECT_EQ(one.width, 2);
    EXPECT_EQ(one.height, 1);
    EXPECT_EQ(one.argb, (std::vector<std::uint32_t>{0xff000001u, 0xff000002u}));
    const PixelMap none = DecodePixelMap({}, {});
    EXPECT_EQ(none.width, 0);
    EXPECT_EQ(none.height, 0);
    EXPECT_TRUE(none.argb.empty());
}

// A pen whose edges fall exactly on pixel centres covers both edge pixels. Across a line
// that runs up and down the stroke's arithmetic rounds, and must not lose one edge to it.
TEST(Surface, StrokeKeepsBothEdgesThatFallOnPixelCentres) {
    Surface s = Sky();
    s.DrawWidth = 15;
    s.ForeColor = kGroundGreen;
    s.Line(112.5, 102.75, 112.5, 125.5);
    for (int y = 103; y <= 125; ++y) {
        EXPECT_EQ(s.PixelAt(104, y), kSkyCyan) << y;
        EXPECT_EQ(s.PixelAt(105, y), kGroundGreen) << y;
        EXPECT_EQ(s.PixelAt(120, y), kGroundGreen) << y;
        EXPECT_EQ(s.PixelAt(121, y), kSkyCyan) << y;
    }
}

// The terrain polyline stops 13 pixels short of a tank's foot and goes on from the foot;
// the caps have to close that gap or the ground fill leaks into the sky.
TEST(Surface, ThickLinesThirteenPixelsApartOnOneRowJoinIntoOneClosedStroke) {
    Surface s = Sky();
    s.DrawWidth = 15;
    s.ForeColor = kGroundGreen;
    s.Line(-10, 150, 87, 200);
    s.Line(100, 200, kW + 50, 260);
    for (int x = 87; x <= 100; ++x) EXPECT_EQ(s.PixelAt(x, 200), kGroundGreen) << x;

    s.FillColor = kPureRed;
    s.FloodFill(0, 0, {kGroundGreen});
    EXPECT_EQ(s.PixelAt(kW - 1, 0), kPureRed);
    EXPECT_EQ(s.PixelAt(93, 188), kPureRed);
    for (int x = 0; x < kW; ++x) ASSERT_EQ(s.PixelAt(x, kH - 1), kSkyCyan) << "the fill leaked below at " << x;
}

// The shell is a circle of radius 7 twips, under half a pixel: drawn, it must leave a dot
// of the pen's size (2 x 2 after set-up) for the eye, on the pixel a read of its centre
// sees; drawn again in the sky's colour, it must leave nothing. Near the corner the dot is
// clipped to its one pixel inside. An odd pen's dot is centred on that pixel.
TEST(Surface, ShellCircleInTwipsLeavesAPenDotThatSkyCyanRemoves) {
    struct Case {
        double x, y;
        int pen;
        int pixels;
    };
    for (const Case c : {Case{1500, 750, 2, 4}, Case{1507, 757, 2, 4}, Case{1507.5, 757.5, 2, 4}, Case{1493, 742, 2, 4},
                         Case{3, 3, 2, 1}, Case{1493, 742, 1, 1}, Case{1507, 757, 3, 9}}) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y) + " pen " + std::to_string(c.pen));
        Surface s = Sky();
        s.DrawWidth = c.pen;
        s.ScaleMode = ScaleMode::Twips;
        const std::vector<Colour> sky = Snapshot(s);

        // The fill colour is another one: the dot is all outline.
        s.FillColor = kGroundGreen;
        s.Circle(c.x, c.y, 7, kShellRed);
        EXPECT_EQ(Changed(s, sky), c.pixels);
        EXPECT_EQ(s.Point(c.x, c.y), static_cast<std::int32_t>(kShellRed));
        if (c.pen % 2 == 1) {
            const int half = c.pen / 2;
            for (int dy = -half; dy <= half; ++dy)
                for (int dx = -half; dx <= half; ++dx)
                    EXPECT_EQ(s.Point(c.x + dx * 15.0, c.y + dy * 15.0), static_cast<std::int32_t>(kShellRed))
                        << dx << ", " << dy;
        }

        s.FillColor = kSkyCyan;
        s.Circle(c.x, c.y, 7, kSkyCyan);
        EXPECT_EQ(Changed(s, sky), 0);
    }
}

TEST(Surface, CircleHasOutlineInItsColourAroundTheFillColour) {
    Surface s = Sky();
    s.DrawWidth = 3;
    s.FillColor = kPureBlue;
    s.Circle(300, 200, 50, kPureRed);
    EXPECT_EQ(s.PixelAt(300, 200), kPureBlue);
    EXPECT_EQ(s.PixelAt(346, 200), kPureBlue);
    EXPECT_EQ(s.PixelAt(347, 200), kPureRed);  // the pen's inner edge, radius minus pen
    EXPECT_EQ(s.PixelAt(348, 200), kPureRed);
    EXPECT_EQ(s.PixelAt(350, 200), kPureRed);
    EXPECT_EQ(s.PixelAt(300, 150), kPureRed);
    EXPECT_EQ(s.PixelAt(351, 200), kSkyCyan);
    EXPECT_EQ(s.PixelAt(336, 236), kSkyCyan);  // outside the circle, inside its bounding box

    // A circle no wider than its pen is all outline.
    s = Sky();
    s.DrawWidth = 3;
    s.FillColor = kPureBlue;
    s.Circle(100, 100, 2, kPureRed);
    EXPECT_EQ(s.PixelAt(100, 100), kPureRed);
    for (Colour c : Snapshot(s)) ASSERT_NE(c, kPureBlue);

    // From a radius of one pixel on it is a circle, not a dot: its four neighbours, no corner.
    s = Sky();
    s.Circle(100, 100, 1, kPureRed);
    EXPECT_EQ(s.PixelAt(101, 100), kPureRed);
    EXPECT_EQ(s.PixelAt(100, 99), kPureRed);
    EXPECT_EQ(s.PixelAt(101, 101), kSkyCyan);

    // Low on a surface taller than wide it is as whole.
    s = Sky(20, 100);
    EXPECT_EQ(s.Circle(10, 80, 1, kPureRed), 5u);
    EXPECT_EQ(s.PixelAt(10, 79), kPureRed);
    EXPECT_EQ(s.PixelAt(10, 81), kPureRed);
}

// A diamond ring whose pixels touch only at corners, around the 13 pixels of (5, 5)'s
// diamond of radius 2: a 4-connected fill stays inside, an 8-connected one leaks out.
TEST(Surface, FloodFillIsFourConnectedAndStopsAtTheBorderColours) {
    struct Case {
        const char* name;
        Colour fill;
        Colour tip;  // the ring's top pixel
        Colour secondBorder;
    };
    for (const Case c : {Case{"fill differs from the border", kPureRed, kGroundGreen, kGroundGreen},
                         Case{"fill is the inside's own colour", kSkyCyan, kGroundGreen, kGroundGreen},
                         Case{"fill is the border colour", kGroundGreen, kGroundGreen, kGroundGreen},
                         Case{"two border colours", kPureRed, kPureBlue, kPureBlue}}) {
        SCOPED_TRACE(c.name);
        Surface s = Sky(11, 11);
        auto ring = [](int x, int y) { return std::abs(x - 5) + std::abs(y - 5); };
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 11; ++x)
                if (ring(x, y) == 3) s.Box(x, y, x, y, y == 2 ? c.tip : kGroundGreen);

        s.FillColor = c.fill;
        EXPECT_EQ(s.FloodFill(5, 5, {kGroundGreen, c.secondBorder}), 13u);
        for (int y = 0; y < 11; ++y) {
            for (int x = 0; x < 11; ++x) {
                const Colour want = ring(x, y) < 3 ? c.fill : ring(x, y) > 3 ? kSkyCyan : y == 2 ? c.tip : kGroundGreen;
                EXPECT_EQ(s.PixelAt(x, y), want) << x << ", " << y;
            }
        }
    }
}

// A pixel walled in on its four sides by three or by four border colours, as many as a
// fill takes: each colour must hold, or the fill escapes into the sky around.
TEST(Surface, FloodFillHoldsAtEveryOneOfItsBorderColours) {
    auto walled = [](Colour below) {
        Surface s = Sky(7, 5);
        s.Box(2, 2, 2, 2, kPureRed);
        s.Box(4, 2, 4, 2, kPureBlue);
        s.Box(3, 1, 3, 1, kGroundGreen);
        s.Box(3, 3, 3, 3, below);
        s.FillColor = kShellRed;
        return s;
    };
    Surface three = walled(kGroundGreen);
    EXPECT_EQ(three.FloodFill(3, 2, {kPureRed, kPureBlue, kGroundGreen}), 1u);
    EXPECT_EQ(three.PixelAt(3, 2), kShellRed);
    Surface four = walled(kBlack);
    EXPECT_EQ(four.FloodFill(3, 2, {kPureRed, kPureBlue, kGroundGreen, kBlack}), 1u);
    EXPECT_EQ(four.PixelAt(3, 2), kShellRed);
    // Open below alone, the fill goes down from its start and on round the walls.
    Surface below = walled(kSkyCyan);
    EXPECT_EQ(below.FloodFill(3, 2, {kPureRed, kPureBlue, kGroundGreen}), 7u * 5u - 3u);
    EXPECT_EQ(below.PixelAt(3, 0), kShellRed);
}

TEST(Surface, FloodFillStartedOnTheBorderOrOutsideChangesNothing) {
    Surface s = Sky();
    s.ForeColor = kGroundGreen;
    s.DrawWidth = 5;
    s.Line(0, 300, kW, 300);
    s.FillColor = kPureRed;
    s.TakeDirty();
    const std::vector<Colour> before = Snapshot(s);
    // The line's middle row and its top and bottom rows, open sky beyond them.
    for (int y : {300, 298, 302}) EXPECT_EQ(s.FloodFill(100, y, {kGroundGreen}), 0u) << y;
    EXPECT_EQ(s.FloodFill(-1, 10, {kGroundGreen}), 0u);
    EXPECT_EQ(s.FloodFill(kW, 10, {kGroundGreen}), 0u);
    EXPECT_EQ(s.FloodFill(10, kH, {kGroundGreen}), 0u);
    EXPECT_EQ(Changed(s, before), 0);
    EXPECT_TRUE(s.TakeDirty().empty());
}

TEST(Surface, FloodFillCoversTheWholeFieldAndALongMaze) {
    Surface s = Sky();
    s.FillColor = kGroundGreen;
    EXPECT_EQ(s.FloodFill(kW / 2, kH / 2, {kPureRed}), static_cast<std::size_t>(kW * kH));

    // A serpentine: walls on every other column, open alternately at the top and the
    // bottom, so the fill has to walk the whole field as one path, from either end.
    for (int startX : {0, kW - 1}) {
        SCOPED_TRACE(startX);
        s = Sky();
        std::size_t open = kW * kH;
        for (int x = 1; x < kW; x += 2) {
            const bool gapAtTop = (x / 2) % 2 == 0;
            s.Box(x, gapAtTop ? 1 : 0, x, gapAtTop ? kH - 1 : kH - 2, kPureRed);
            open -= kH - 1;
        }
        s.FillColor = kGroundGreen;
        EXPECT_EQ(s.FloodFill(startX, 0, {kPureRed}), open);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) ASSERT_NE(s.PixelAt(x, y), kSkyCyan) << x << ", " << y;
    }
}

TEST(Surface, FilledBoxIncludesBothCornerPixels) {
    struct Case {
        const char* name;
        ScaleMode mode;
        double x1, y1, x2, y2;
    };
    for (const Case c :
         {Case{"pixels", ScaleMode::Pixels, 10, 20, 30, 40}, Case{"corners swapped", ScaleMode::Pixels, 30, 40, 10, 20},
          Case{"twips", ScaleMode::Twips, 150, 300, 450, 600}}) {
        SCOPED_TRACE(c.name);
        Surface s = Sky();
        const std::vector<Colour> before = Snapshot(s);
        s.ScaleMode = c.mode;
        s.Box(c.x1, c.y1, c.x2, c.y2, kPureBlue);
        EXPECT_EQ(Changed(s, before), 21 * 21);
        EXPECT_EQ(s.PixelAt(10, 20), kPureBlue);
        EXPECT_EQ(s.PixelAt(30, 40), kPureBlue);
        EXPECT_EQ(s.PixelAt(9, 20), kSkyCyan);
        EXPECT_EQ(s.PixelAt(31, 40), kSkyCyan);
    }
}

TEST(Surface, TwipsModeScalesLinesCirclesAndPointsAt15TwipsPerPixel) {
    Surface s = Sky();
    s.Box(10, 20, 10, 20, kPureRed);
    s.ScaleMode = ScaleMode::Twips;
    EXPECT_EQ(s.Point(150, 300), static_cast<std::int32_t>(kPureRed));
    EXPECT_EQ(s.Point(135, 300), static_cast<std::int32_t>(kSkyCyan));

    s.DrawWidth = 1;
    s.FillColor = kPureBlue;
    s.Circle(3000, 3000, 150, kPureRed);  // (200, 200), radius 10 pixels
    s.ScaleMode = ScaleMode::Pixels;
    EXPECT_EQ(s.PixelAt(200, 200), kPureBlue);
    EXPECT_EQ(s.PixelAt(210, 200), kPureRed);
    EXPECT_EQ(s.PixelAt(211, 200), kSkyCyan);
    EXPECT_EQ(s.PixelAt(200, 189), kSkyCyan);
}

TEST(Surface, PointOutsideTheFieldIsMinusOne) {
    Surface s = Sky();
    EXPECT_EQ(s.Point(0, 0), static_cast<std::int32_t>(kSkyCyan));
    EXPECT_EQ(s.Point(kW - 1, kH - 1), static_cast<std::int32_t>(kSkyCyan));
    for (auto [x, y] : std::vector<std::pair<double, double>>{
             {-1.0, 0.0}, {0.0, -1.0}, {kW, 0.0}, {0.0, kH}, {1e12, 1e12}, {-1e12, 5.0}}) {
        EXPECT_EQ(s.Point(x, y), -1) << x << ", " << y;
    }
    s.ScaleMode = ScaleMode::Twips;
    EXPECT_EQ(s.Point((kW - 1) * 15.0, (kH - 1) * 15.0), static_cast<std::int32_t>(kSkyCyan));
    EXPECT_EQ(s.Point(kW * 15.0, 0), -1);
    EXPECT_EQ(s.Point(0, kH * 15.0), -1);
}

TEST(Surface, SettingBackColorClearsTheWholeImage) {
    Surface s = Sky();
    s.DrawWidth = 15;
    s.Line(0, 0, kW, kH);
    s.TakeDirty();  // the screen has the line: only the clearing is left to show
    s.SetBackColor(RGB(1, 2, 3));
    EXPECT_EQ(s.BackColor(), RGB(1, 2, 3));
    for (Colour c : Snapshot(s)) ASSERT_EQ(c, RGB(1, 2, 3));
    EXPECT_EQ(s.TakeDirty().bounds(), (PixelRect{0, 0, kW, kH}));
}

TEST(Surface, BitBltCopiesTheTopLeftBlockOfTheSprite) {
    const PixelMap sprite = Sprite(4, 3);
    Surface s = Sky();
    const std::vector<Colour> before = Snapshot(s);
    s.BitBlt(10, 20, 2, 2, sprite);
    EXPECT_EQ(Changed(s, before), 4);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(s.PixelAt(10 + x, 20 + y), sprite.at(x, y) & 0xffffffu);

    // Asking for more than the sprite has copies the sprite and reads nothing beyond it.
    s = Sky();
    s.BitBlt(10, 20, 40, 30, sprite);
    EXPECT_EQ(Changed(s, before), 12);
    EXPECT_EQ(s.PixelAt(13, 22), sprite.at(3, 2) & 0xffffffu);
}

// Every drawing operation partly or wholly outside the field: what falls inside is
// drawn, nothing else is touched, and the screen is told about every changed pixel (and
// about none when nothing changed).
TEST(Surface, DrawingIsClippedAtEveryEdge) {
    struct Expect {
        int x, y;
        Colour colour;
    };
    struct Case {
        const char* name;
        std::function<void(Surface&)> draw;
        std::vector<Expect> expect;  // empty: nothing changes
    };
    const PixelMap sprite = Sprite(4, 4);
    const Colour spriteEnd = sprite.at(3, 3) & 0xffffffu;
    const std::vector<Case> cases = {
        {"line over the left edge",
         [](Surface& s) { s.Line(-50, 100, 10, 100); },
         {{0, 100, kPureRed}, {12, 100, kPureRed}, {13, 100, kSkyCyan}}},
        {"line over the right edge",
         [](Surface& s) { s.Line(620, 100, 700, 100); },
         {{kW - 1, 100, kPureRed}, {618, 100, kPureRed}, {617, 100, kSkyCyan}}},
        {"line over the top edge", [](Surface& s) { s.Line(100, -50, 100, 10); }, {{100, 0, kPureRed}}},
        {"line over the bottom edge",
         [](Surface& s) { s.Line(100, 380, 100, 500); },
         {{100, kH - 1, kPureRed}, {100, 377, kSkyCyan}}},
        {"line far outside on both sides",
         [](Surface& s) { s.Line(-1e10, 200, 1e10, 200); },
         {{0, 200, kPureRed}, {kW - 1, 200, kPureRed}, {300, 197, kSkyCyan}}},
        {"line from far outside to far outside past a corner",
         [](Surface& s) { s.Line(-1e10, -1e10 - 1, 1e10, 1e10 - 1); },
         {{0, 0, kPureRed}, {300, 300, kPureRed}}},
        {"line wholly left", [](Surface& s) { s.Line(-100, 10, -20, 300); }, {}},
        {"line wholly right", [](Surface& s) { s.Line(kW + 20, 10, kW + 100, 300); }, {}},
        {"line wholly above", [](Surface& s) { s.Line(10, -100, 300, -20); }, {}},
        {"line wholly below", [](Surface& s) { s.Line(10, kH + 20, 300, kH + 100); }, {}},
        {"line far away", [](Surface& s) { s.Line(1e10, 1e10, 2e10, -1e10); }, {}},
        {"circle over the left edge",
         [](Surface& s) { s.Circle(-10, 200, 20, kPureRed); },
         {{0, 200, kPureBlue}, {9, 200, kPureRed}, {11, 200, kSkyCyan}}},
        {"circle over the bottom right corner",
         [](Surface& s) { s.Circle(kW, kH, 20, kPureRed); },
         {{kW - 1, kH - 1, kPureBlue}, {kW - 21, kH - 1, kSkyCyan}}},
        {"circle over the top edge",
         [](Surface& s) { s.Circle(300, -5, 12, kPureRed); },
         {{300, 0, kPureBlue}, {300, 4, kPureRed}, {300, 8, kSkyCyan}}},
        {"huge circle around the field",
         [](Surface& s) { s.Circle(317, 194, 1e10, kPureRed); },
         {{0, 0, kPureBlue}, {kW - 1, kH - 1, kPureBlue}}},
        {"huge circle whose outline crosses the field",
         [](Surface& s) { s.Circle(317, -1e7, 1e7 + 100, kPureRed); },
         {{317, 0, kPureBlue}, {317, 90, kPureBlue}, {317, 99, kPureRed}, {317, 100, kPureRed}, {317, 101, kSkyCyan}}},
        {"tiny circle just outside", [](Surface& s) { s.Circle(-3, 100, 0.4, kPureRed); }, {}},
        {"circle wholly outside", [](Surface& s) { s.Circle(-100, -100, 50, kPureRed); }, {}},
        {"circle wholly right", [](Surface& s) { s.Circle(kW + 100, 100, 50, kPureRed); }, {}},
        {"box over the top left corner",
         [](Surface& s) { s.Box(-10, -10, 5, 5, kPureRed); },
         {{0, 0, kPureRed}, {5, 5, kPureRed}, {6, 5, kSkyCyan}}},
        {"box over the bottom right corner",
         [](Surface& s) { s.Box(630, 385, 1e12, 1e12, kPureRed); },
         {{kW - 1, kH - 1, kPureRed}, {629, 385, kSkyCyan}}},
        {"box over the whole field",
         [](Surface& s) { s.Box(-1e12, -1e12, 1e12, 1e12, kPureRed); },
         {{0, 0, kPureRed}, {kW - 1, kH - 1, kPureRed}}},
        {"box wholly outside", [](Surface& s) { s.Box(kW, 0, kW + 10, 10, kPureRed); }, {}},
        {"sprite over the top left corner",
         [&](Surface& s) { s.BitBlt(-2, -2, 4, 4, sprite); },
         {{0, 0, sprite.at(2, 2) & 0xffffffu}, {1, 1, spriteEnd}, {2, 2, kSkyCyan}}},
        {"sprite over the bottom right corner",
         [&](Surface& s) { s.BitBlt(kW - 4, kH - 4, 4, 4, sprite); },
         {{kW - 1, kH - 1, spriteEnd}}},
        {"sprite over the right edge",
         [&](Surface& s) { s.BitBlt(kW - 2, 100, 4, 4, sprite); },
         {{kW - 2, 100, sprite.at(0, 0) & 0xffffffu}, {kW - 1, 103, sprite.at(1, 3) & 0xffffffu}, {0, 101, kSkyCyan}}},
        {"sprite wholly outside", [&](Surface& s) { s.BitBlt(kW, kH, 4, 4, sprite); }, {}},
        {"sprite far away", [&](Surface& s) { s.BitBlt(-100000, 100000, 4, 4, sprite); }, {}},
        {"fill of the whole field from off its middle",
         [](Surface& s) { s.FloodFill(400, 100, {kPureRed}); },
         {{0, 0, kPureBlue}, {kW - 1, kH - 1, kPureBlue}}},
        // The screen must be told of both changes, not only of the last.
        {"two boxes in opposite corners",
         [](Surface& s) {
             s.Box(0, 0, 5, 5, kPureRed);
             s.Box(kW - 6, kH - 6, kW - 1, kH - 1, kPureRed);
         },
         {{0, 0, kPureRed}, {kW - 1, kH - 1, kPureRed}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface s = Sky();
        s.DrawWidth = 5;
        s.ForeColor = kPureRed;
        s.FillColor = kPureBlue;
        const std::vector<Colour> before = Snapshot(s);
        c.draw(s);
        for (const Expect& e : c.expect) EXPECT_EQ(s.PixelAt(e.x, e.y), e.colour) << e.x << ", " << e.y;
        const DirtyRegion dirty = s.TakeDirty();
        if (c.expect.empty()) {
            EXPECT_EQ(Changed(s, before), 0);
            EXPECT_TRUE(dirty.empty()) << "nothing drawn, yet the screen is told to repaint";
        }
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                if (s.PixelAt(x, y) == before[static_cast<std::size_t>(y * kW + x)]) continue;
                ASSERT_TRUE(std::any_of(
                    dirty.rects().begin(), dirty.rects().end(),
                    [&](const PixelRect& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }))
                    << "changed pixel " << x << ", " << y << " not reported to the screen";
            }
        }
    }
}

// The game's conversions of real numbers to whole numbers round halves to the even one.
// Values past the 32-bit range saturate, so a coordinate far off the field stays off it.
TEST(Surface, CIntRoundsHalvesToEvenAndSaturates) {
    struct Case {
        double value;
        std::int32_t want;
    };
    for (const Case c : {Case{0.5, 0}, Case{1.5, 2}, Case{2.5, 2}, Case{-0.5, 0}, Case{-1.5, -2}, Case{-2.5, -2},
                         Case{2.49, 2}, Case{-2.51, -3}, Case{1e12, std::numeric_limits<std::int32_t>::max()},
                         Case{-1e12, std::numeric_limits<std::int32_t>::min()}})
        EXPECT_EQ(CInt(c.value), c.want) << c.value;
}

// The screen wraps the image as 0x00RRGGBB words and takes the parts back out for the
// labels' text colours.
TEST(Surface, ColoursPackAsRedGreenBlueBytesAndComeApartAgain) {
    EXPECT_EQ(RGB(0x12, 0x34, 0x56), 0x123456u);
    for (auto [r, g, b] : std::vector<std::array<int, 3>>{{255, 128, 64}, {0, 248, 255}, {192, 0, 0}, {1, 2, 3}}) {
        const Colour c = RGB(r, g, b);
        EXPECT_EQ(RedOf(c), r) << c;
        EXPECT_EQ(GreenOf(c), g) << c;
        EXPECT_EQ(BlueOf(c), b) << c;
    }
}

// The hit tests compare read-back pixels with exact values, near-cyan against cyan among
// them; and the screen wraps the buffer as RGB32, which needs an opaque alpha byte.
TEST(Surface, EveryColourIsStoredExactly) {
    const Colour colours[] = {kSkyCyan,  kGroundGreen, kPureRed,           kPureBlue,    kShellRed,
                              kNearCyan, kBlack,       RGB(255, 255, 255), RGB(1, 2, 3), RGB(254, 253, 252)};
    for (Colour c : colours) {
        SCOPED_TRACE(std::to_string(c));
        const auto want = static_cast<std::int32_t>(c);
        Surface s(kW, kH);
        s.SetBackColor(c);
        EXPECT_EQ(s.Point(0, 0), want);
        s.SetBackColor(c == kBlack ? kPureRed : kBlack);

        s.ForeColor = c;
        s.DrawWidth = 3;
        s.Line(10, 10, 50, 10);
        s.Box(10, 20, 12, 22, c);
        s.FillColor = c;
        s.Circle(100, 100, 8, c);
        s.BitBlt(200, 200, 1, 1, PixelMap{1, 1, {Opaque(c)}});
        s.Box(300, 0, 300, kH, c);
        s.FillColor = c;
        s.FloodFill(kW - 1, 0, {c});
        for (auto [x, y] :
             std::vector<std::pair<int, int>>{{30, 10}, {11, 21}, {100, 100}, {108, 100}, {200, 200}, {kW - 1, kH - 1}})
            EXPECT_EQ(s.Point(x, y), want) << x << ", " << y;
        for (int i = 0; i < kW * kH; ++i) ASSERT_EQ(s.Bits()[i] >> 24, 0xffu);
    }
}

// Drawn in a colour the sky does not have, every painted pixel is a changed one, so the
// count a drawing returns can be checked against the image.
TEST(Surface, EachDrawingReturnsThePixelsItPaintedInsideTheImage) {
    struct Case {
        const char* name;
        std::size_t (*draw)(Surface&);
        std::size_t painted;
    };
    const std::vector<Case> cases = {
        {"a box with both corners", [](Surface& s) { return s.Box(10, 10, 12, 11, kPureRed); }, 6},
        {"a box given corners the other way", [](Surface& s) { return s.Box(12, 11, 10, 10, kPureRed); }, 6},
        {"a box half off the image", [](Surface& s) { return s.Box(-5, -5, 1, 0, kPureRed); }, 2},
        {"a box wholly off it", [](Surface& s) { return s.Box(-9, -9, -2, -2, kPureRed); }, 0},
        {"a box off it to the left alone", [](Surface& s) { return s.Box(-9, 10, -2, 12, kPureRed); }, 0},
        {"a box wider than high, off the diagonal", [](Surface& s) { return s.Box(10, 20, 14, 21, kPureRed); }, 10},
        {"a circle under a pixel: a dot of the 2 px pen",
         [](Surface& s) {
             s.DrawWidth = 2;
             return s.Circle(50, 50, 0.5, kPureRed);
         },
         4},
        {"a crater's circle: the lattice points of a disc of radius 10",
         [](Surface& s) { return s.Circle(100, 100, 10, kPureRed); }, 317},
        {"a one-pixel line of ten pixels",
         [](Surface& s) {
             s.ForeColor = kPureRed;
             return s.Line(20, 30, 29, 30);
         },
         10},
        {"a sprite clipped at the top-left corner", [](Surface& s) { return s.BitBlt(-1, -1, 4, 3, Sprite(4, 3)); }, 6},
        {"a sprite off the diagonal", [](Surface& s) { return s.BitBlt(10, 20, 3, 2, Sprite(3, 2)); }, 6},
        {"a sprite clipped at the bottom edge", [](Surface& s) { return s.BitBlt(10, kH - 1, 4, 3, Sprite(4, 3)); }, 4},
        {"a sprite wholly right of the image", [](Surface& s) { return s.BitBlt(kW + 5, 10, 4, 3, Sprite(4, 3)); }, 0},
        {"a fill of the whole image", [](Surface& s) { return s.FloodFill(5, 5, {kPureRed}); }, kW * kH},
        {"a fill of the whole image in a border colour",
         [](Surface& s) {
             return s.FloodFill(5, 5, {kPureRed, kPureBlue});
         },
         kW * kH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface s = Sky();
        s.FillColor = kPureBlue;
        const std::vector<Colour> before = Snapshot(s);
        const std::size_t painted = c.draw(s);
        EXPECT_EQ(painted, c.painted);
        EXPECT_EQ(painted, static_cast<std::size_t>(Changed(s, before)));
    }
}

// Over the field the pointer is the normal one until the first shot sets its own.
TEST(Surface, TheFieldStartsWithTheNormalPointer) { EXPECT_EQ(PictureBox(kW, kH).mousePointer, MousePointer::Default); }

}  // namespace
}  // namespace dunivo::test
