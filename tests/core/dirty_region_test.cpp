// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

#include "state/variables.h"
#include "surface/surface.h"

namespace dunivo {

// Checks how drawing on a Surface becomes a short list of changed rectangles. The DirtyRegion
// tests feed rectangles in by hand and compare the merged list, in order, so the sequence of adds
// matters. The SurfaceChanges tests draw, then call TakeDirty, which returns what differs from the
// previous take and starts a new comparison; a case that needs a prepared picture therefore takes
// once before the drawing under test. Watch and WatchedTouched are tested apart, since they answer
// whether anything was drawn into given boxes, even in the same colour. Rectangles are half-open,
// and the printer shows them that way in failure messages.
void PrintTo(const PixelRect& r, std::ostream* os) {
    *os << "[" << r.left << ", " << r.right << ") x [" << r.top << ", " << r.bottom << ")";
}

namespace {

// The right-edge case relies on this width not being a multiple of ChangeJournal::kStretch.
constexpr int kW = 634;
constexpr int kH = 389;

// A new surface counts as wholly changed, and so does one given a back colour. The take discards
// that, so a test sees only its own drawing.
Surface Sky() {
    Surface s(kW, kH);
    s.SetBackColor(kSkyCyan);
    s.TakeDirty();
    return s;
}

// Box includes both corners, so equal corners paint exactly one pixel. The matching PixelRect is
// half-open: a dot at (10, 11) is reported as {10, 11, 11, 12}.
void Dot(Surface& s, int x, int y, Colour colour) { s.Box(x, y, x, y, colour); }

TEST(DirtyRegion, MergesRectanglesThatComeCloseAndKeepsDistantOnesApart) {
    struct Case {
        const char* name;
        std::vector<PixelRect> added;
        std::vector<PixelRect> expected;
    };
    const int gap = DirtyRegion::kMergeGap;
    // The space between two rectangles is the left edge of one less the right edge of the other:
    // 10 + gap less 10 is the gap itself and merges, 11 + gap is one more and does not. The last
    // case uses plain numbers, with 2 pixels between 38 and 40, so it needs a kMergeGap of at
    // least 2.
    const std::vector<Case> cases = {
        {"an empty rectangle adds nothing", {{5, 5, 5, 9}}, {}},
        {"nor does one with no height", {{5, 5, 9, 5}}, {}},
        {"overlapping", {{0, 0, 10, 10}, {5, 5, 20, 20}}, {{0, 0, 20, 20}}},
        {"exactly the gap apart", {{0, 0, 10, 10}, {10 + gap, 0, 20 + gap, 10}}, {{0, 0, 20 + gap, 10}}},
        {"one pixel beyond the gap",
         {{0, 0, 10, 10}, {11 + gap, 0, 20 + gap, 10}},
         {{0, 0, 10, 10}, {11 + gap, 0, 20 + gap, 10}}},
        {"exactly the gap apart, the second on the left",
         {{10 + gap, 0, 20 + gap, 10}, {0, 0, 10, 10}},
         {{0, 0, 20 + gap, 10}}},
        {"below, within the gap", {{0, 0, 10, 10}, {0, 10 + gap, 10, 12 + gap}}, {{0, 0, 10, 12 + gap}}},
        {"above, within the gap", {{0, 10 + gap, 10, 12 + gap}, {0, 0, 10, 10}}, {{0, 0, 10, 12 + gap}}},
        {"a union that reaches a third", {{0, 0, 4, 4}, {40, 0, 44, 4}, {4, 0, 38, 4}}, {{0, 0, 44, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DirtyRegion region;
        for (const PixelRect& r : c.added) region.add(r);
        EXPECT_EQ(region.rects(), c.expected);
    }
    // Rectangles are the same only with all four edges the same.
    const PixelRect r{1, 2, 3, 4};
    // The inner parentheses keep the commas of the braces from splitting the macro's argument.
    EXPECT_TRUE(r == (PixelRect{1, 2, 3, 4}));
    // Each of these differs from r in a single edge, so a comparison that skipped an edge would
    // fail here.
    for (const PixelRect& other :
         {PixelRect{0, 2, 3, 4}, PixelRect{1, 0, 3, 4}, PixelRect{1, 2, 0, 4}, PixelRect{1, 2, 3, 0}})
        EXPECT_FALSE(r == other) << other.left << other.top << other.right << other.bottom;
    // An empty rectangle, however it lies, covers nothing.
    for (const PixelRect& r : {PixelRect{}, PixelRect{5, 5, 5, 9}, PixelRect{5, 5, 9, 5}, PixelRect{9, 9, 5, 5}}) {
        EXPECT_TRUE(r.empty());
        // Width times height alone is not enough: {9, 9, 5, 5} has -4 for both, and their product
        // would be 16.
        EXPECT_EQ(r.area(), 0);
    }
}

// Only pairs that include the added rectangle compete. Two neighbouring filler rectangles would
// cost just 36 more pixels (22 x 2 less 4 and 4), yet the second case expects the big rectangle to
// be joined at a far higher cost.
TEST(DirtyRegion, PastItsCapMergesThePairThatAddsTheLeastArea) {
    struct Case {
        const char* name;
        std::vector<PixelRect> first;  // what fills the region to one short of its cap
        PixelRect added;               // near none of them
        PixelRect merged;
        std::size_t count;
        long area;
        PixelRect bounds;
    };
    // Tiny rectangles far from every other, to fill the region up.
    auto withFar = [](std::vector<PixelRect> rects) {
        for (int i = 0; rects.size() < DirtyRegion::kMaxRects; ++i)
            rects.push_back({400 + i * 20, 300, 402 + i * 20, 302});
        return rects;
    };
    // The area if all kMaxRects rectangles were 2 x 2. Each case subtracts 4 for every filler that
    // its own rectangles displace, then adds their areas.
    const long far = 4 * static_cast<long>(DirtyRegion::kMaxRects);
    // The bounds hold for a kMaxRects of 8: one given rectangle leaves seven fillers, the last
    // ending at 402 + 6 * 20 = 522, and two leave six, ending at 502. In the second case the big
    // rectangle grows by 12200 - 10000 = 2200, the small one by 3200 - 4 = 3196. In the last, the
    // first union is {0, 0, 2, 22}, 4 columns from {6, 10, 8, 12}, so it takes that in as well and
    // the count drops by one more.
    const std::vector<Case> cases = {
        {"the nearest rectangle",
         withFar({{0, 0, 2, 2}}),
         {0, 20, 2, 22},
         {0, 0, 2, 22},
         DirtyRegion::kMaxRects,
         far - 4 + 44,
         {0, 0, 522, 302}},
        {"a big one it grows less than a small one whose union is smaller",
         withFar({{0, 0, 100, 100}, {0, 150, 2, 152}}),
         {0, 120, 100, 122},
         {0, 0, 100, 122},
         DirtyRegion::kMaxRects,
         far - 8 + 12200 + 4,
         {0, 0, 502, 302}},
        {"the one that grows least, though it stands second and is the larger",
         withFar({{1500, 120, 1502, 122}, {0, 0, 100, 100}}),
         {0, 120, 2, 122},
         {0, 0, 100, 122},
         DirtyRegion::kMaxRects,
         far - 8 + 4 + 12200,
         {0, 0, 1502, 302}},
        {"and the union absorbs what it now reaches",
         withFar({{0, 0, 2, 2}, {6, 10, 8, 12}}),
         {0, 20, 2, 22},
         {0, 0, 8, 22},
         DirtyRegion::kMaxRects - 1,
         far - 8 + 176,
         {0, 0, 502, 302}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DirtyRegion region;
        for (const PixelRect& r : c.first) region.add(r);
        // If the starting rectangles had already merged, the region would not be full and the add
        // below would test nothing.
        ASSERT_EQ(region.rects(), c.first);
        region.add(c.added);
        EXPECT_EQ(region.rects().size(), c.count);
        // The merged rectangle goes to the end of the list, whatever place its partner had.
        EXPECT_EQ(region.rects().back(), c.merged);
        EXPECT_EQ(region.area(), c.area);
        EXPECT_EQ(region.bounds(), c.bounds);
    }
}

// A change to the screen is what differs from the last take, however it was drawn.
TEST(SurfaceChanges, OnlyPixelsThatDifferFromTheLastTakeCount) {
    struct Case {
        const char* name;
        void (*draw)(Surface&);
        std::vector<PixelRect> expected;
    };
    const std::vector<Case> cases = {
        {"nothing drawn", [](Surface&) {}, {}},
        {"a pixel painted its own colour", [](Surface& s) { Dot(s, 10, 10, kSkyCyan); }, {}},
        {"a pixel changed and changed back",
         [](Surface& s) {
             Dot(s, 10, 10, kPureRed);
             Dot(s, 10, 10, kSkyCyan);
         },
         {}},
        {"one pixel", [](Surface& s) { Dot(s, 10, 11, kPureRed); }, {{10, 11, 11, 12}}},
        {"a box painted over a box of the same colour but one pixel",
         [](Surface& s) {
             s.Box(20, 20, 40, 30, kPureRed);
             // Makes the red box the picture to compare with. The blue dot at (33, 25) is then
             // painted over in red, which leaves (21, 22) as the sole difference.
             s.TakeDirty();
             Dot(s, 33, 25, kPureBlue);
             s.Box(20, 20, 40, 30, kPureRed);
             Dot(s, 21, 22, kPureBlue);
         },
         {{21, 22, 22, 23}}},
        {"two distant dots",
         [](Surface& s) {
             Dot(s, 10, 10, kPureRed);
             Dot(s, 300, 200, kPureRed);
         },
         {{10, 10, 11, 11}, {300, 200, 301, 201}}},
        {"a dot on the right edge, in a stretch cut short by it",
         [](Surface& s) { Dot(s, kW - 1, kH - 1, kPureRed); },
         {{kW - 1, kH - 1, kW, kH}}},
        {"a filled area",
         [](Surface& s) {
             s.Box(100, 100, 120, 110, kGroundGreen);
             s.TakeDirty();
             s.FillColor = kPureRed;
             // The fill spreads until it meets a listed colour, here the sky around the green box,
             // so it covers the box's 21 x 11 pixels.
             s.FloodFill(105, 105, {kSkyCyan});
         },
         {{100, 100, 121, 111}}},
        {"a sprite drawn twice at one place",
         [](Surface& s) {
             PixelMap sprite{2, 2, {Opaque(kPureRed), Opaque(kPureBlue), Opaque(kPureBlue), Opaque(kPureRed)}};
             s.BitBlt(50, 60, 2, 2, sprite);
             // Without this take the first drawing would be reported, and the second could not be
             // seen to change nothing.
             s.TakeDirty();
             s.BitBlt(50, 60, 2, 2, sprite);
         },
         {}},
        {"a thick line erased by the sky",
         [](Surface& s) {
             s.DrawWidth = 3;
             s.ForeColor = kPureRed;
             s.Line(200, 200, 230, 210);
             s.ForeColor = kSkyCyan;
             s.Line(200, 200, 230, 210);
         },
         {}},
        {"a circle", [](Surface& s) { s.Circle(300, 100, 3, kPureRed); }, {{297, 97, 304, 104}}},
        // Each drawing's last pixel starts a stretch of its own.
        {"a line", [](Surface& s) { s.Line(0, 5, 16, 5); }, {{0, 5, 17, 6}}},
        {"a box", [](Surface& s) { s.Box(8, 3, 16, 4, kPureRed); }, {{8, 3, 17, 5}}},
        {"a circle reaching a stretch", [](Surface& s) { s.Circle(12, 50, 4, kPureRed); }, {{8, 46, 17, 55}}},
        {"a sprite",
         [](Surface& s) {
             s.BitBlt(14, 60, 3, 1, PixelMap{3, 1, std::vector(3, Opaque(kPureRed))});
         },
         {{14, 60, 17, 61}}},
        {"a filled row, started near its right end",
         [](Surface& s) {
             s.Box(100, 100, 120, 100, kGroundGreen);
             s.TakeDirty();
             s.FillColor = kPureRed;
             s.FloodFill(117, 100, {kSkyCyan});
         },
         {{100, 100, 121, 101}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface s = Sky();
        EXPECT_FALSE(s.Touched());
        c.draw(s);
        EXPECT_EQ(s.TakeDirty().rects(), c.expected);
        // Nothing is drawn between the two takes, so the second must be empty.
        EXPECT_TRUE(s.TakeDirty().empty()) << "a take starts afresh";
    }
}

// Shapes unlike the field's: a row whose last stretch is one pixel wide, and more rows
// than columns. A pixel changed twice is reported after each take.
TEST(SurfaceChanges, OtherShapesReportEachChangedPixel) {
    struct Case {
        const char* name;
        int width, height, x, y;
    };
    for (const Case& c : {Case{"a last stretch of one pixel", 9, 2, 8, 0}, Case{"taller than wide", 8, 200, 0, 150}}) {
        SCOPED_TRACE(c.name);
        Surface s(c.width, c.height);
        s.SetBackColor(kSkyCyan);
        s.TakeDirty();
        for (Colour colour : {kPureRed, kPureBlue}) {
            Dot(s, c.x, c.y, colour);
            EXPECT_EQ(s.TakeDirty().rects(), (std::vector<PixelRect>{{c.x, c.y, c.x + 1, c.y + 1}}));
        }
    }
}

TEST(SurfaceChanges, AWholeNewImageOrTooManyStretchesCountAsTheWholeImage) {
    Surface fresh(kW, kH);
    EXPECT_TRUE(fresh.Touched()) << "a new image has never been shown";
    EXPECT_EQ(fresh.TakeDirty().rects(), (std::vector<PixelRect>{{0, 0, kW, kH}}));

    Surface s = Sky();
    // Same colour as before, yet the whole image is reported: clearing is not compared pixel by
    // pixel as a dot is.
    s.SetBackColor(kSkyCyan);
    EXPECT_EQ(s.TakeDirty().rects(), (std::vector<PixelRect>{{0, 0, kW, kH}}));

    // One dot in every stretch of the top rows, more stretches than the journal keeps.
    const int stretches = static_cast<int>(ChangeJournal::kMaxSaved) + 1;
    for (int n = 0; n < stretches; ++n) {
        // Rounds up, so the shortened stretch at the right edge counts too and every dot still
        // starts inside the row.
        const int perRow = (kW + ChangeJournal::kStretch - 1) / ChangeJournal::kStretch;
        Dot(s, n % perRow * ChangeJournal::kStretch, n / perRow, kPureRed);
    }
    EXPECT_EQ(s.TakeDirty().rects(), (std::vector<PixelRect>{{0, 0, kW, kH}}));
    Dot(s, 5, 300, kPureBlue);
    EXPECT_TRUE(s.Touched());
    EXPECT_EQ(s.TakeDirty().rects(), (std::vector<PixelRect>{{5, 300, 6, 301}})) << "and then starts afresh";
}

struct Reach {
    const char* name;
    std::function<void(Surface&)> draw;
    // What WatchedTouched should return after the drawing.
    bool seen;
};

// Watched: [10, 20) x [10, 15) and the single pixel (100, 50).
TEST(SurfaceChanges, AWatchSeesWhatIsDrawnIntoItsBoxesAndNothingElse) {
    const Reach reaches[] = {
        {"nothing", [](Surface&) {}, false},
        {"left of the box", [](Surface& s) { Dot(s, 9, 12, kPureRed); }, false},
        {"right of the box", [](Surface& s) { Dot(s, 20, 12, kPureRed); }, false},
        {"above the box", [](Surface& s) { Dot(s, 15, 9, kPureRed); }, false},
        {"below the box", [](Surface& s) { Dot(s, 15, 15, kPureRed); }, false},
        {"round the pixel", [](Surface& s) { s.Box(99, 49, 101, 49, kPureRed); }, false},
        {"the top-left corner", [](Surface& s) { Dot(s, 10, 10, kPureRed); }, true},
        {"the bottom-right corner", [](Surface& s) { Dot(s, 19, 14, kPureRed); }, true},
        {"the watched pixel", [](Surface& s) { Dot(s, 100, 50, kPureRed); }, true},
        {"the same colour again", [](Surface& s) { Dot(s, 12, 12, kSkyCyan); }, true},
        {"a row across the field", [](Surface& s) { s.Box(0, 12, kW - 1, 12, kPureRed); }, true},
        {"a fill",
         [](Surface& s) {
             s.FillColor = kPureRed;
             // The field has no green, so nothing stops the fill and it reaches both watched
             // boxes.
             s.FloodFill(300, 300, {kGroundGreen});
         },
         true},
        {"a clear", [](Surface& s) { s.SetBackColor(kSkyCyan); }, true},
        {"a copy", [](Surface& s) { s = Surface(s); }, true},
    };
    EXPECT_TRUE(Surface(kW, kH).WatchedTouched()) << "nothing watched yet";
    for (const Reach& r : reaches) {
        Surface s = Sky();
        s.Watch({PixelRect{10, 10, 20, 15}, PixelRect{100, 50, 101, 51}});
        r.draw(s);
        EXPECT_EQ(s.WatchedTouched(), r.seen) << r.name;
        // The same boxes again, so a true result below could only be left over from the drawing
        // before.
        s.Watch({PixelRect{10, 10, 20, 15}, PixelRect{100, 50, 101, 51}});
        EXPECT_FALSE(s.WatchedTouched()) << r.name << ": watching again starts afresh";
    }
}

}  // namespace
}  // namespace dunivo
