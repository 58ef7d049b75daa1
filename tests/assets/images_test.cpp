// SPDX-License-Identifier: GPL-3.0-or-later
#include "assets/images.h"
#include "assets/sprites.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "destruction_pictures.h"

namespace dunivo {
namespace {

// Spelled out as 0xAARRGGBB, as the screen takes them.
constexpr std::uint32_t kBlack = 0xff000000u;
constexpr std::uint32_t kGrey = 0xff808080u;
constexpr std::uint32_t kSilver = 0xffc0c0c0u;
constexpr std::uint32_t kWhite = 0xffffffffu;

// Only the alpha byte counts: 0x00ffffff is as clear as 0x00000000.
bool Clear(std::uint32_t pixel) { return pixel >> 24 == 0; }

TEST(Images, AllAre32By32AndTheCursorIsBlank) {
    for (const PixelMap* map : {&WindowIcon(), &BallImage(), &FieldCursor()}) {
        EXPECT_EQ(map->width, 32);
        EXPECT_EQ(map->height, 32);
        EXPECT_EQ(map->argb.size(), 32u * 32u);
    }
    const PixelMap& cursor = FieldCursor();
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) EXPECT_TRUE(Clear(cursor.at(x, y))) << x << "," << y;
}

TEST(Images, IconKeepsToTheSixteenColourGreysAndShowsAWhiteSkull) {
    const PixelMap& icon = WindowIcon();
    std::map<std::uint32_t, int> uses;
    int opaque = 0;
    for (std::uint32_t p : icon.argb) {
        EXPECT_TRUE(Clear(p) || p == kBlack || p == kGrey || p == kSilver || p == kWhite) << std::hex << p;
        if (!Clear(p)) ++opaque;
        // Clear pixels are counted too, under their own values, but only opaque colours are looked
        // up below.
        ++uses[p];
    }
    // A skull and crossbones fills most of the square; a few stray pixels would not.
    EXPECT_GT(opaque, 32 * 32 / 2);
    // Of 1024 pixels, more than 512 must be opaque and more than 128 white.
    EXPECT_GT(uses[kWhite], 32 * 32 / 8);
    // A colour that never occurred is inserted here with a count of 0, so it fails the check like
    // any other shortfall.
    for (std::uint32_t colour : {kBlack, kGrey, kSilver}) EXPECT_GT(uses[colour], 0) << std::hex << colour;
}

TEST(Images, BallSitsInTheMiddleLitFromTheTopLeft) {
    const PixelMap& ball = BallImage();
    bool whiteTopLeft = false;
    bool greyBottomRight = false;
    int silver = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const std::uint32_t p = ball.at(x, y);
            if (Clear(p)) continue;
            // A box of 6 by 6 pixels: columns 0 to 12 and 19 to 31 leave 13 clear on either side,
            // and the rows do the same.
            const bool inside = x >= 13 && x <= 18 && y >= 13 && y <= 18;
            EXPECT_TRUE(inside) << x << "," << y;
            EXPECT_TRUE(p == kSilver || p == kWhite || p == kGrey) << std::hex << p;
            if (p == kSilver) ++silver;
            // The picture's centre lies between 15 and 16, so inside the box each of these two
            // corners is 3 by 3 pixels. One pixel of the right colour is enough.
            if (p == kWhite && x <= 15 && y <= 15) whiteTopLeft = true;
            if (p == kGrey && x >= 16 && y >= 16) greyBottomRight = true;
        }
    }
    // The loop skips clear pixels, so an entirely blank picture would pass it; these three checks
    // catch that.
    EXPECT_GT(silver, 0);
    EXPECT_TRUE(whiteTopLeft);
    EXPECT_TRUE(greyBottomRight);
}

// Each explosion and wreck is its hand-drawn picture.
TEST(Images, ExplosionsAndWrecksAreTheirPictures) {
    struct Case {
        const char* name;
        const PixelMap& sprite;
        const test::HandDrawn& picture;
    };
    const Case cases[] = {
        {"red wreck", RDeadSprite(), test::RedWreck()},
        {"blue wreck", BDeadSprite(), test::BlueWreck()},
        {"red explosion", RDieSprite(), test::RedExplosion()},
        {"blue explosion", BDieSprite(), test::BlueExplosion()},
    };
    for (const Case& c : cases) {
        // Adds the picture's name to each failure below, which otherwise gives only coordinates.
        SCOPED_TRACE(c.name);
        // A wrong size ends the whole test here, before the loops use the sprite's bounds to read
        // the drawing.
        ASSERT_EQ(c.sprite.width, c.picture.width());
        ASSERT_EQ(c.sprite.height, c.picture.height());
        // The drawing's colours get full alpha before the comparison: 0x00ff0000 becomes
        // 0xffff0000. A clear sprite pixel therefore fails whatever colour it carries.
        for (int y = 0; y < c.sprite.height; ++y)
            for (int x = 0; x < c.sprite.width; ++x)
                EXPECT_EQ(c.sprite.at(x, y), 0xff000000u | c.picture.at(x, y)) << x << "," << y;
    }
}

}  // namespace
}  // namespace dunivo
