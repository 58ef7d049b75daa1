// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "services/services.h"
#include "state/variables.h"

namespace dunivo {

inline constexpr const char* kSettingsApplication = "Dunivo";
inline constexpr const char* kSettingsSection = "Settings";

// A stored text as a byte: a whole number 0..255, blanks around it allowed.
std::optional<std::uint8_t> ParseSettingByte(std::string_view text);

// Loads "Pong", "Speed" and "Next" in that order. A text that is not a byte, or a value
// the settings dialog cannot show, loads as the key's default: a Speed of 0 would leave
// every shell in the air for ever.
void LoadSettings(SettingsStore& store, GameStuff& game);

// Writes the three values as decimal text, in the same order.
void SaveSettings(SettingsStore& store, const GameStuff& game);

// The keys of the rules both sides of a network game play by (Pong and Next); Speed is
// each player's own.
bool IsRuleKey(std::string_view key);

}  // namespace dunivo
