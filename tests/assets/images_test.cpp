// SPDX-License-Identifier: GPL-3.0-or-later
#include "assets/images.h"
#include "assets/sprites.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

namespace dunivo {
namespace {

// Spelled out as 0xAARRGGBB, as the screen takes them.
constexpr std::uint32_t kBlack = 0xff000000u;
constexpr std::uint32_t kGrey = 0xff808080u;
constexpr std::uint32_t kSilver = 0xffc0c0c0u;
constexpr std::uint32_t kWhite = 0xffffffffu;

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
        ++uses[p];
    }
    // A skull and crossbones fills most of the square; a few stray pixels would not.
    EXPECT_GT(opaque, 32 * 32 / 2);
    EXPECT_GT(uses[kWhite], 32 * 32 / 8);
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

// The explosions and wrecks as they must look, drawn by hand (the intact tanks are drawn by
// hand in the tank-drawing tests). A shell's probes take their pure red and pure blue for a
// tank, and a redraw of the tanks starts its erasing fill at a tank place's pixel (2, 2),
// which on a wreck must be sky or the fill would run on into the ground.
TEST(Images, ExplosionsAndWrecksAreTheirPictures) {
    const std::vector<std::string_view> wreck = {
        "aaaaaaaaaaaaaaaa", "aaaaaaaaaaaaaaaa", "aaaaaaaaaaaaabaa",
        "aaaaaaabaaaaabba", "baabaabbbbaabbbb", "bbbbbbbbbbbbbbbb",
    };
    const std::vector<std::string_view> redExplosion = {
        "aaaaaaaaaaaaaaaa", "aaaaaaaaaaaaaaaa", "aaaaaabaaaaaaaaa", "aaaaaaabaaaaaaaa",
        "aaaaaaabaaaaaaaa", "aabbaaabaaabaaaa", "aaabbabcbaaabaaa", "aaabcbbcbaaabbaa",
        "aabcdccdcbabcbba", "abcddddbdcbcdbba", "bbcbddbbbbcdbbbb", "bbbbbbbbbbbbbbbb",
    };
    const std::vector<std::string_view> blueExplosion = {
        "aaaaaaaaaaaaaaaa", "aaaaaaaaaaaaaaaa", "aaaaaabaaaaaaaaa", "aaaaaaabaaaaaaaa",
        "aaaaaaabaaaaaaaa", "aabbaaabaaabaaaa", "aaabbabcbaaabaaa", "aaabcbbcbaaabbaa",
        "aabcdccdcbabceba", "abcddddedcbcdeea", "ebceddeeeecdeeee", "eeeeeeeeeeeeeeee",
    };
    struct Case {
        const char* name;
        const PixelMap& sprite;
        const std::vector<std::string_view>& rows;
        std::map<char, std::uint32_t> colours;  // 0xRRGGBB
    };
    const Case cases[] = {
        {"red wreck", RDeadSprite(), wreck, {{'a', 0x00ffffu}, {'b', 0xff0000u}}},
        {"blue wreck", BDeadSprite(), wreck, {{'a', 0x00ffffu}, {'b', 0x0000ffu}}},
        {"red explosion",
         RDieSprite(),
         redExplosion,
         {{'a', 0x00f8ffu}, {'b', 0xff0000u}, {'c', 0xff8040u}, {'d', 0xfff800u}}},
        {"blue explosion",
         BDieSprite(),
         blueExplosion,
         {{'a', 0x00ffffu}, {'b', 0xff0000u}, {'c', 0xff8040u}, {'d', 0xffff00u}, {'e', 0x0000ffu}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.sprite.width, 16);
        ASSERT_EQ(c.sprite.height, static_cast<int>(c.rows.size()));
        for (int y = 0; y < c.sprite.height; ++y)
            for (int x = 0; x < c.sprite.width; ++x)
                EXPECT_EQ(c.sprite.at(x, y), 0xff000000u | c.colours.at(c.rows[y][x])) << x << "," << y;
    }
}

}  // namespace
}  // namespace dunivo
