// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace dunivo::net {

// The code the host shows and the joiner types: 15 decimal digits, about 49.8 bits, in
// five groups of three ("482 913 027 551 306").
inline constexpr std::size_t kJoinCodeDigits = 15;

// Each draw takes this many bytes, the first the highest, and keeps their lowest 50 bits;
// a draw past the codes is thrown away, so that every code is as likely as any other.
inline constexpr std::size_t kJoinCodeDrawBytes = 7;
// Enough bytes that all draws fail about once in three thousand million.
inline constexpr std::size_t kJoinCodeBytes = 10 * kJoinCodeDrawBytes;

// A new code from bytes of the system's secure random source (kJoinCodeBytes of them),
// or none in the rare case that they ran out before a draw fell among the codes.
std::optional<std::string> NewJoinCode(std::span<const std::uint8_t> randomBytes);

// The 15 digits of a code as a person types it (spaces, '-' and '.' ignored), or none
// when it is not one.
std::optional<std::string> NormalizeJoinCode(std::string_view typed);

}  // namespace dunivo::net
