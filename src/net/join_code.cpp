// SPDX-License-Identifier: GPL-3.0-or-later
#include "join_code.h"

namespace dunivo::net {
namespace {

// Draws join codes by rejection sampling over bytes the caller supplies, and reduces typed codes
// to bare digits. Neither function keeps state; a code from NewJoinCode, spaces included, comes
// back from NormalizeJoinCode as its 15 digits.
constexpr std::uint64_t kCodes = 1'000'000'000'000'000;  // 10^15
// The draw's bits: the fewest that cover every code, 2^50 of which 10^15 are taken.
constexpr std::uint64_t kDrawMask = (std::uint64_t{1} << 50) - 1;
constexpr std::size_t kGroup = 3;

}  // namespace

std::optional<std::string> NewJoinCode(std::span<const std::uint8_t> randomBytes) {
    for (; randomBytes.size() >= kJoinCodeDrawBytes; randomBytes = randomBytes.subspan(kJoinCodeDrawBytes)) {
        std::uint64_t draw = 0;
        for (std::size_t i = 0; i < kJoinCodeDrawBytes; ++i) draw = draw << 8 | randomBytes[i];
        draw &= kDrawMask;
        if (draw >= kCodes) continue;
        std::string code(kJoinCodeDigits + kJoinCodeDigits / kGroup - 1, ' ');
        // Filled from the last digit backwards, so a small draw keeps its leading zeros. Adding
        // digit / kGroup steps over the spaces: digit 14 lands at index 18, the last of 19
        // characters.
        for (std::size_t digit = kJoinCodeDigits; digit-- > 0; draw /= 10)
            code[digit + digit / kGroup] = static_cast<char>('0' + draw % 10);
        return code;
    }
    return std::nullopt;
}

std::optional<std::string> NormalizeJoinCode(std::string_view typed) {
    std::string digits;
    for (char c : typed) {
        if (c == ' ' || c == '-' || c == '.') continue;
        if (c < '0' || c > '9' || digits.size() == kJoinCodeDigits) return std::nullopt;
        digits += c;
    }
    if (digits.size() != kJoinCodeDigits) return std::nullopt;
    return digits;
}

}  // namespace dunivo::net
