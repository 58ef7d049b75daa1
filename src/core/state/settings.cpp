// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/settings.h"

#include <string>

namespace dunivo {

namespace {

// Turns stored texts into three byte settings and back. Loading asks the store for a key with its
// default as the fallback text, parses the answer and checks it against that key's own range;
// saving hands over all three pairs in a single call. The key constants serve both directions, so
// the names read and written cannot drift apart.
struct SettingKey {
    const char* key;
    std::uint8_t fallback;
    std::uint8_t min;
    std::uint8_t max;
};

constexpr SettingKey kPong{"Pong", 0, 0, 1};
constexpr SettingKey kSpeed{"Speed", 10, kFastestSpeed, kSlowestSpeed};
constexpr SettingKey kNext{"Next", 0, 0, 1};

std::uint8_t Load(SettingsStore& store, const SettingKey& k) {
    const std::string text =
        store.GetSetting(kSettingsApplication, kSettingsSection, k.key, std::to_string(k.fallback));
    const std::optional<std::uint8_t> value = ParseSettingByte(text);
    // Out of range means the default, not the nearest bound: a stored Speed of 200 loads as 10,
    // not 150.
    if (!value || *value < k.min || *value > k.max) return k.fallback;
    return *value;
}

}  // namespace

std::optional<std::uint8_t> ParseSettingByte(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    // "+7" gives 7, while "+" alone leaves nothing and "-7" fails in the loop.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Tested after each digit, so value peaks at 2559 and a long run of digits cannot overflow
        // the int.
        if (value > 255) return std::nullopt;
    }
    return static_cast<std::uint8_t>(value);
}

void LoadSettings(SettingsStore& store, GameStuff& game) {
    game.Pong = Load(store, kPong);
    game.Speed = Load(store, kSpeed);
    game.AutoNext = Load(store, kNext);
}

void SaveSettings(SettingsStore& store, const GameStuff& game) {
    store.SaveSettings(kSettingsApplication, kSettingsSection,
                       {{kPong.key, std::to_string(game.Pong)},
                        {kSpeed.key, std::to_string(game.Speed)},
                        {kNext.key, std::to_string(game.AutoNext)}});
}

bool IsRuleKey(std::string_view key) { return key == kPong.key || key == kNext.key; }

}  // namespace dunivo
