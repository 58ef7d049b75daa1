// SPDX-License-Identifier: GPL-3.0-or-later
#include "assets/sprites.h"

#include "types/colour.h"

namespace dunivo {

namespace {

// Builds an intact tank for either side from one drawing; only the letter b changes colour. The
// corners and the gaps between the wheels are opaque sky, not transparent, so they paint over
// whatever lies behind them. The four wheels are the 2 x 2 blocks of c.
PixelMap Tank(Colour side) {
    return DecodePixelMap(
        {
            "aaaaabbbbbbaaaaa",
            "abbbbbbbbbbbbbba",
            "bbbbbbbbbbbbbbbb",
            "bbbbbbbbbbbbbbbb",
            "bbccbccbbccbccbb",
            "aaccaccaaccaccaa",
        },
        {{'a', Opaque(kSkyCyan)}, {'b', Opaque(side)}, {'c', Opaque(kBlack)}});
}

// Keeps the 16 x 6 size of the intact tank, with the top two rows all sky, so a wreck drawn at the
// same corner covers every pixel of the tank it replaces.
PixelMap Wreck(Colour side) {
    return DecodePixelMap(
        {
            "aaaaaaaaaaaaaaaa",
            "aaaaaaaaaaaaaaaa",
            "aaaaaaaaaaaaabaa",
            "aaaaaaabaaaaabba",
            "baabaabbbbaabbbb",
            "bbbbbbbbbbbbbbbb",
        },
        {{'a', Opaque(kSkyCyan)}, {'b', Opaque(side)}});
}

}  // namespace

const PixelMap& TankRedSprite() {
    static const PixelMap map = Tank(kPureRed);
    return map;
}

const PixelMap& TankBlueSprite() {
    static const PixelMap map = Tank(kPureBlue);
    return map;
}

// Twice as tall as the intact tank, 12 rows against 6. Body and flames share the letter b here, as
// both are pure red.
const PixelMap& RDieSprite() {
    static const PixelMap map = DecodePixelMap(
        {
            "aaaaaaaaaaaaaaaa",
            "aaaaaaaaaaaaaaaa",
            "aaaaaabaaaaaaaaa",
            "aaaaaaabaaaaaaaa",
            "aaaaaaabaaaaaaaa",
            "aabbaaabaaabaaaa",
            "aaabbabcbaaabaaa",
            "aaabcbbcbaaabbaa",
            "aabcdccdcbabcbba",
            "abcddddbdcbcdbba",
            "bbcbddbbbbcdbbbb",
            "bbbbbbbbbbbbbbbb",
        },
        {{'a', Opaque(RGB(0, 248, 255))},
         {'b', Opaque(RGB(255, 0, 0))},
         {'c', Opaque(RGB(255, 128, 64))},
         {'d', Opaque(RGB(255, 248, 0))}});
    return map;
}

// The first eight rows match the red tank's letter for letter; the blue body, e, starts in the
// ninth. The sky and yellow differ slightly from the red picture's, 255 against 248 in green, so
// one shared palette would change pixels.
const PixelMap& BDieSprite() {
    static const PixelMap map = DecodePixelMap(
        {
            "aaaaaaaaaaaaaaaa",
            "aaaaaaaaaaaaaaaa",
            "aaaaaabaaaaaaaaa",
            "aaaaaaabaaaaaaaa",
            "aaaaaaabaaaaaaaa",
            "aabbaaabaaabaaaa",
            "aaabbabcbaaabaaa",
            "aaabcbbcbaaabbaa",
            "aabcdccdcbabceba",
            "abcddddedcbcdeea",
            "ebceddeeeecdeeee",
            "eeeeeeeeeeeeeeee",
        },
        {{'a', Opaque(RGB(0, 255, 255))},
         {'b', Opaque(RGB(255, 0, 0))},
         {'c', Opaque(RGB(255, 128, 64))},
         {'d', Opaque(RGB(255, 255, 0))},
         {'e', Opaque(RGB(0, 0, 255))}});
    return map;
}

const PixelMap& RDeadSprite() {
    static const PixelMap map = Wreck(kPureRed);
    return map;
}

const PixelMap& BDeadSprite() {
    static const PixelMap map = Wreck(kPureBlue);
    return map;
}

}  // namespace dunivo
