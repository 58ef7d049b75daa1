// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "services/services.h"
#include "state/variables.h"

namespace dunivo::net {

// The per-user settings, which a network game must not change: while the joiner plays by the
// host's rules, a save writes its own rules back and only its own Speed anew.
class OwnRulesStore : public SettingsStore {
public:
    explicit OwnRulesStore(SettingsStore& store) : store_(store) {}

    // From now on, saves keep the rules as `own` has them.
    void KeepRules(const GameStuff& own);
    void StopKeeping() { kept_.clear(); }

    std::string GetSetting(const std::string& application, const std::string& section, const std::string& key,
                           const std::string& fallback) override;
    void SaveSettings(const std::string& application, const std::string& section, const SettingValues& values) override;

private:
    SettingsStore& store_;
    SettingValues kept_;
};

}  // namespace dunivo::net
