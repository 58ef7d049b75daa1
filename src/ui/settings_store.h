#pragma once

#include "services.h"

namespace dunivo::ui {

// The per-user store: $XDG_CONFIG_HOME/<application>/<application>.conf, one group a section.
// A save that fails is reported once on standard error; the game goes on.
class QtSettingsStore : public SettingsStore {
public:
    std::string GetSetting(const std::string& application, const std::string& section, const std::string& key,
                           const std::string& fallback) override;
    void SaveSetting(const std::string& application, const std::string& section, const std::string& key,
                     const std::string& value) override;

private:
    bool saveFailureReported_ = false;
};

}  // namespace dunivo::ui
