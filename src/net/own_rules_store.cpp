// SPDX-License-Identifier: GPL-3.0-or-later
#include "own_rules_store.h"

#include "state/settings.h"

namespace dunivo::net {

namespace {

// Takes what a save would write, in the words of the game's own save.
class Capture : public SettingsStore {
public:
    SettingValues values;
    std::string GetSetting(const std::string&, const std::string&, const std::string&,
                           const std::string& fallback) override {
        return fallback;
    }
    void SaveSettings(const std::string&, const std::string&, const SettingValues& saved) override { values = saved; }
};

}  // namespace

// Runs the game's own save into a Capture, so the kept values have the same text a real save would
// write, then keeps only the pairs whose key passes IsRuleKey.
void OwnRulesStore::KeepRules(const GameStuff& own) {
    Capture capture;
    dunivo::SaveSettings(capture, own);
    // A second call replaces the kept rules instead of adding to them.
    kept_.clear();
    for (const auto& [key, value] : capture.values)
        if (IsRuleKey(key)) kept_.emplace_back(key, value);
}

std::string OwnRulesStore::GetSetting(const std::string& application, const std::string& section,
                                      const std::string& key, const std::string& fallback) {
    return store_.GetSetting(application, section, key, fallback);
}

void OwnRulesStore::SaveSettings(const std::string& application, const std::string& section,
                                 const SettingValues& values) {
    SettingValues saved = values;
    // Overwrites only keys this save already holds: a kept key missing from it is not added. With
    // kept_ empty the values go through unchanged.
    for (auto& [key, value] : saved)
        for (const auto& [keptKey, keptValue] : kept_)
            if (key == keptKey) value = keptValue;
    store_.SaveSettings(application, section, saved);
}

}  // namespace dunivo::net
