// SPDX-License-Identifier: GPL-3.0-or-later
#include "assets/images.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace dunivo {
namespace {

constexpr std::uint32_t kBlack = Opaque(0x000000u);
constexpr std::uint32_t kGrey = Opaque(0x808080u);
constexpr std::uint32_t kSilver = Opaque(0xc0c0c0u);
constexpr std::uint32_t kWhite = Opaque(0xffffffu);

TEST(Images, AllAre32By32AndTheCursorIsBlank) {
    for (const PixelMap* map : {&WindowIcon(), &BallImage(), &FieldCursor()}) {
        EXPECT_EQ(map->width, 32);
        EXPECT_EQ(map->height, 32);
        EXPECT_EQ(map->argb.size(), 32u * 32u);
    }
    const PixelMap& cursor = FieldCursor();
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) EXPECT_EQ(cursor.at(x, y), kTransparent) << x << "," << y;
}

TEST(Images, IconKeepsToTheSixteenColourGreysAndShowsAWhiteSkull) {
    const PixelMap& icon = WindowIcon();
    int opaque = 0;
    int white = 0;
    for (std::uint32_t p : icon.argb) {
        EXPECT_TRUE(p == kTransparent || p == kBlack || p == kGrey || p == kSilver || p == kWhite) << std::hex << p;
        if (p != kTransparent) ++opaque;
        if (p == kWhite) ++white;
    }
    // A skull and crossbones fills most of the square; a few stray pixels would not.
    EXPECT_GT(opaque, 32 * 32 / 2);
    EXPECT_GT(white, 32 * 32 / 8);
}

TEST(Images, BallSitsInTheMiddleLitFromTheTopLeft) {
    const PixelMap& ball = BallImage();
    bool whiteTopLeft = false;
    bool greyBottomRight = false;
    int silver = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const std::uint32_t p = ball.at(x, y);
            if (p == kTransparent) continue;
            const bool inside = x >= 13 && x <= 18 && y >= 13 && y <= 18;
            EXPECT_TRUE(inside) << x << "," << y;
            EXPECT_TRUE(p == kSilver || p == kWhite || p == kGrey) << std::hex << p;
            if (p == kSilver) ++silver;
            if (p == kWhite && x <= 15 && y <= 15) whiteTopLeft = true;
            if (p == kGrey && x >= 16 && y >= 16) greyBottomRight = true;
        }
    }
    EXPECT_GT(silver, 0);
    EXPECT_TRUE(whiteTopLeft);
    EXPECT_TRUE(greyBottomRight);
}

}  // namespace
}  // namespace dunivo
