// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

namespace dunivo::test {

// A picture as it must look, drawn by hand: one string a row, one letter a pixel.
struct HandDrawn {
    std::vector<std::string_view> rows;
    std::map<char, std::uint32_t> colours;  // 0xRRGGBB

    int width() const { return static_cast<int>(rows.front().size()); }
    int height() const { return static_cast<int>(rows.size()); }
    std::uint32_t at(int x, int y) const { return colours.at(rows[y][x]); }
};

// The explosions and wrecks (the intact tanks are drawn by hand in the tank-drawing tests).
// A shell's probes take their pure red and pure blue for a tank, and a redraw of the tanks
// starts its erasing fill at a tank place's pixel (2, 2), which on a wreck must be sky or
// the fill would run on into the ground.
inline const std::vector<std::string_view>& WreckRows() {
    static const std::vector<std::string_view> rows = {
        "aaaaaaaaaaaaaaaa", "aaaaaaaaaaaaaaaa", "aaaaaaaaaaaaabaa",
        "aaaaaaabaaaaabba", "baabaabbbbaabbbb", "bbbbbbbbbbbbbbbb",
    };
    return rows;
}

inline const HandDrawn& RedWreck() {
    static const HandDrawn picture{WreckRows(), {{'a', 0x00ffffu}, {'b', 0xff0000u}}};
    return picture;
}

inline const HandDrawn& BlueWreck() {
    static const HandDrawn picture{WreckRows(), {{'a', 0x00ffffu}, {'b', 0x0000ffu}}};
    return picture;
}

inline const HandDrawn& RedExplosion() {
    static const HandDrawn picture{{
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
                                   {{'a', 0x00f8ffu}, {'b', 0xff0000u}, {'c', 0xff8040u}, {'d', 0xfff800u}}};
    return picture;
}

inline const HandDrawn& BlueExplosion() {
    static const HandDrawn picture{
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
        {{'a', 0x00ffffu}, {'b', 0xff0000u}, {'c', 0xff8040u}, {'d', 0xffff00u}, {'e', 0x0000ffu}}};
    return picture;
}

}  // namespace dunivo::test
