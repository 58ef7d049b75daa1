// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "services/services.h"

namespace dunivo::ui {

// The per-user store: $XDG_CONFIG_HOME/<application>/<application>.conf (or ~/.config/...),
// one group a section, looked up afresh on every access. Whatever lies at that place, the
// game goes on: what cannot be read loads as the defaults, and a save that fails leaves the
// old file whole and is reported once on standard error.
class QtSettingsStore : public SettingsStore {
public:
    std::string GetSetting(const std::string& application, const std::string& section, const std::string& key,
                           const std::string& fallback) override;
    void SaveSetting(const std::string& application, const std::string& section, const std::string& key,
                     const std::string& value) override;

private:
    void reportFailedSave(const QString& file);

    bool saveFailureReported_ = false;
};

}  // namespace dunivo::ui
