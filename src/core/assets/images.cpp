// SPDX-License-Identifier: GPL-3.0-or-later
#include "assets/images.h"

namespace dunivo {

namespace {

// The sixteen-colour icon greys, so the art looks the same wherever it is shown.
constexpr std::uint32_t kIconBlack = Opaque(0x000000u);
// Red, green and blue are equal in each of these greys, so a value reads the same whichever end of
// the number red sits at. As constexpr values they need Opaque to stay usable in a constant
// expression.
constexpr std::uint32_t kIconGrey = Opaque(0x808080u);
// The darkest shade short of black, 128 a channel against silver's 192. The icon uses it
// sparingly, at the rim of the open eye and the left of the jaw.
constexpr std::uint32_t kIconSilver = Opaque(0xc0c0c0u);
constexpr std::uint32_t kIconWhite = Opaque(0xffffffu);

}  // namespace

// The picture is decoded once, on the first call, into a function-local static; later calls return
// the same object, so the reference stays good until the program's statics are destroyed. Each
// letter in the rows needs its entry in the legend below them, and each row must keep 32
// characters: the top one is 10 dots, 12 K and 10 dots. The strap is the KK pair that steps down
// and left from the upper right edge to the solid black patch. The grey G along the left rim of
// the other eye, five rows deep, sets that socket apart from the patch.
const PixelMap& WindowIcon() {
    // Light falls from the top left: silver and grey shade the right and lower edges.
    // The outlines are black and heavy so the skull still reads when scaled to 16 x 16.
    // One row of the picture a line.
    // clang-format off
    static const PixelMap map = DecodePixelMap(
        {
            "..........KKKKKKKKKKKK..........",
            "........KKWWWWWWWWWWKKKK........",
            ".......KWWWWWWWWWWWKKWWSK.......",
            "......KWWWWWWWWWWWKKWWWWSK......",
            ".....KWWWWWWWWWWKKWWWWWWWSK.....",
            ".....KWWWWWWWWWKKWWWWWWWWSK.....",
            "....KWWWWWWWWWKKWWWWWWWWWWSK....",
            "....KWKKKKKKKKKWWWWGKKKKWWSK....",
            "....KKKKKKKKKKKWWWGKKKKKKWSK....",
            "....KWKKKKKKKKKWWWGKKKKKKWSK....",
            "....KWWKKKKKKKWWWWGKKKKKKWSK....",
            "....KWWKKKKKKKWWWWWGKKKKWWSK....",
            ".....KWWKKKKKWWWWWWWWWWWWSK.....",
            ".....KWWWWWWWWWKKWWWWWWWWSK.....",
            "...KK.KKWWWWWWKKKKWWWWWSKK.KK...",
            "..KWWK..KGWWWWWWWWWWWWSK..KWWK..",
            ".KWWWWK.KGWWKWWKWWKWWWSK.KWWWWK.",
            ".KWWWWKKKKKKKKKKKKKKKKKKKKWWWWK.",
            "KSWWSWWWKGWWKWWKWWKWWWSKWWWSWWSK",
            ".KSSKSSWWKWWWWWWWWWWWSKWWSSKSSK.",
            "..KK.KKSSSKKKKKKKKKKKKSSSKK.KK..",
            ".......KKKSSWWKKWWWWSSKKK.......",
            "..........KKKKWWWWSSKK..........",
            "..........KKWWWWSSKKKK..........",
            ".......KKKWWWSSSKKSWWWKKK.......",
            "..KK.KKWWWWSSKKKKKKSSWWWWKK.KK..",
            ".KWWKWWWWSSKK......KKSSWWWWKWWK.",
            "KSWWWWSSSKK..........KKSSSWWWWSK",
            ".KWWWWKKK..............KKKWWWWK.",
            ".KSWWSK..................KSWWSK.",
            "..KSSK....................KSSK..",
            "...KK......................KK...",
        },
        {{'.', kTransparent},
         {'K', kIconBlack},
         {'G', kIconGrey},
         {'S', kIconSilver},
         {'W', kIconWhite}});
    // clang-format on
    return map;
}

// The ball fills rows and columns 13 to 18, counted from 0, which leaves a margin of (32 - 6) / 2
// = 13 on each side; moving or resizing it means keeping both margins equal. Its first and last
// rows hold four pixels instead of six, so 36 - 4 = 32 are drawn: 3 white, 22 silver and 7 grey.
// The grey widens from one pixel to three towards the bottom right, which gives the shading its
// direction.
const PixelMap& BallImage() {
    // Corners left out so the 6 x 6 ball looks round.
    // One row of the picture a line.
    // clang-format off
    static const PixelMap map = DecodePixelMap(
        {
            "................................",
            "................................",
            "................................",
            "................................",
            "................................",
            "................................",
            "................................",
            "................................",
            "................................",
            "................................",
            "................................",
            "................................",
            "................................",
            "..............SSSS..............",
            ".............SWWSSS.............",
            ".............SWSSSG.............",
            ".............SSSSSG.............",
            ".............SSSSGG.............",
            "..............SGGG..............",
            "................................",
            "................................",
            "................................",
            "................................",
            "................................",
            "................................",
            "................................",
            "................................",
            "................................",
            "................................",
            "................................",
            "................................",
            "................................",
        },
        {{'.', kTransparent}, {'G', kIconGrey}, {'S', kIconSilver}, {'W', kIconWhite}});
    // clang-format on
    return map;
}

// The rows are spelled out in full because no width or height is passed to the decoder: the 32 x
// 32 size is stated by the rows alone. With every pixel a dot, the legend needs just the one
// entry, and a visible pixel added here would show over the field during a flight.
const PixelMap& FieldCursor() {
    // Blank, so the pointer vanishes over the field while a shell is in the air.
    // One row of the picture a line.
    // clang-format off
    static const PixelMap map = DecodePixelMap(
        {
            "................................",
            "................................",
            "................................",
            "................................",
            "................................",
            "................................",
            "................................",
            "................................",
            "................................",
            "................................",
            "................................",
            "................................",
            "................................",
            "................................",
            "................................",
            "................................",
            "................................",
            "................................",
            "................................",
            "................................",
            "................................",
            "................................",
            "................................",
            "................................",
            "................................",
            "................................",
            "................................",
            "................................",
            "................................",
            "................................",
            "................................",
            "................................",
        },
        {{'.', kTransparent}});
    // clang-format on
    return map;
}

}  // namespace dunivo
