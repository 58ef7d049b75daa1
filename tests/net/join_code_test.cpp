// SPDX-License-Identifier: GPL-3.0-or-later
#include "join_code.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "case_name.h"

namespace dunivo::net {
namespace {

// The seven bytes of one draw: the value's highest byte first.
std::vector<std::uint8_t> Draw(std::uint64_t value) {
    std::vector<std::uint8_t> bytes;
    // The shift goes 48, 40, down to 0, so exactly seven bytes come out and the cast keeps the low
    // eight bits of each step. The value 5 gives six zero bytes and then a 5.
    for (int shift = 48; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    return bytes;
}

// Puts several draws back to back with nothing between them, as a random source would deliver
// them: two values give fourteen bytes, and the second draw starts at the eighth.
std::vector<std::uint8_t> Draws(std::initializer_list<std::uint64_t> values) {
    std::vector<std::uint8_t> bytes;
    for (std::uint64_t value : values) {
        const std::vector<std::uint8_t> draw = Draw(value);
        bytes.insert(bytes.end(), draw.begin(), draw.end());
    }
    return bytes;
}

// Ten to the fifteenth, the number of codes of fifteen digits. A draw is a code only when it is
// below this, so the last code is kCodes - 1.
constexpr std::uint64_t kCodes = 1'000'000'000'000'000;
// The largest value of fifty bits, 1125899906842623. It lies a little above kCodes, so about one
// draw in nine falls past the codes.
constexpr std::uint64_t kFiftyBits = (std::uint64_t{1} << 50) - 1;

struct DrawCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    // Empty when the bytes run out before a full draw below kCodes is found.
    std::optional<std::string> code;
};

class NewCode : public ::testing::TestWithParam<DrawCase> {};

// Reducing a high draw by kCodes would make the lowest codes twice as likely as the rest. The row
// with kCodes + 5 and then 42 tells the two ways apart: folding would give a code ending in 005,
// skipping gives 042.
TEST_P(NewCode, IsTheFirstDrawAmongTheCodes) { EXPECT_EQ(NewJoinCode(GetParam().bytes), GetParam().code); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(, NewCode, ::testing::Values(
    DrawCase{.name = "InGroupsOfThree",            .bytes = Draws({482913027551306}),                .code = "482 913 027 551 306"},
    DrawCase{.name = "LeadingZerosKept",           .bytes = Draws({5}),                              .code = "000 000 000 000 005"},
    DrawCase{.name = "TheLastCode",                .bytes = Draws({kCodes - 1}),                     .code = "999 999 999 999 999"},
    // A draw past the codes is thrown away, not folded back onto the low ones.
    DrawCase{.name = "PastTheCodesIsDrawnAgain",   .bytes = Draws({kCodes + 5, 42}),                 .code = "000 000 000 000 042"},
    DrawCase{.name = "TheWidestDrawIsDrawnAgain",  .bytes = Draws({kFiftyBits, kFiftyBits, 7}),      .code = "000 000 000 000 007"},
    // The top six bits of a draw's first byte are not its own.
    DrawCase{.name = "BitsPastFiftyIgnored",       .bytes = Draws({~kFiftyBits | 123}),              .code = "000 000 000 000 123"},
    DrawCase{.name = "BytesPastTheDrawIgnored",    .bytes = Draws({9, kFiftyBits}),                  .code = "000 000 000 000 009"},
    DrawCase{.name = "AllDrawsPastTheCodes",       .bytes = Draws({kCodes, kCodes}),                 .code = std::nullopt},
    DrawCase{.name = "APartDrawIsNoDraw",          .bytes = std::vector<std::uint8_t>(6),        .code = std::nullopt},
    DrawCase{.name = "NoBytes",                    .bytes = {},                                      .code = std::nullopt}),
    test::CaseName());
// clang-format on

struct TypedCase {
    const char* name;
    std::string typed;
    // Fifteen digits with the spaces, dashes and dots taken out, or empty when the count is wrong
    // or another character occurs, even a tab or a comma.
    std::optional<std::string> digits;
};

class Typed : public ::testing::TestWithParam<TypedCase> {};

TEST_P(Typed, GivesTheDigits) { EXPECT_EQ(NormalizeJoinCode(GetParam().typed), GetParam().digits); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(, Typed, ::testing::Values(
    TypedCase{.name = "AsShown",             .typed = "482 913 027 551 306",     .digits = "482913027551306"},
    TypedCase{.name = "Together",            .typed = "482913027551306",         .digits = "482913027551306"},
    TypedCase{.name = "Dashes",              .typed = "482-913-027-551-306",     .digits = "482913027551306"},
    TypedCase{.name = "Dots",                .typed = "482.913.027.551.306",     .digits = "482913027551306"},
    TypedCase{.name = "MixedAndDoubled",     .typed = " 48 2-.913  0275 51306 ", .digits = "482913027551306"},
    TypedCase{.name = "FourteenDigits",      .typed = "482 913 027 551 30",      .digits = std::nullopt},
    TypedCase{.name = "SixteenDigits",       .typed = "482 913 027 551 3061",    .digits = std::nullopt},
    TypedCase{.name = "ALetter",             .typed = "482 913 027 551 30O",     .digits = std::nullopt},
    TypedCase{.name = "ATab",                .typed = "482\t913 027 551 306",    .digits = std::nullopt},
    TypedCase{.name = "AComma",              .typed = "482,913,027,551,306",     .digits = std::nullopt},
    TypedCase{.name = "Empty",               .typed = "",                        .digits = std::nullopt},
    TypedCase{.name = "AThousandDigits",     .typed = std::string(1000, '1'),    .digits = std::nullopt}),
    test::CaseName());
// clang-format on

// A secure source gives the caller enough bytes that it almost never has to ask again.
TEST(JoinCodeBytes, AreAlmostNeverTooFewForACode) {
    // The share of draws past the codes, about 0.112. The 1 is added because kFiftyBits is the
    // largest value, and the number of values is one more.
    const double thrownAway = 1 - static_cast<double>(kCodes) / static_cast<double>(kFiftyBits + 1);
    // Bytes left over after the last full draw could give no code, and the division below would
    // drop them.
    EXPECT_EQ(kJoinCodeBytes % 7, 0u);
    // The chance that all the draws fail is the share raised to their number. Nine draws give
    // about 2.7e-9, which is too much, and ten give about 3e-10, so the limit asks for at least 70
    // bytes.
    EXPECT_LT(std::pow(thrownAway, static_cast<double>(kJoinCodeBytes / 7)), 1e-9);
}

}  // namespace
}  // namespace dunivo::net
