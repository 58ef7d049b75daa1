// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "services/services.h"

namespace dunivo::ui {

// The per-user store: <config home>/<application>/<application>.conf, INI, one group a
// section, looked up afresh on every access. Whatever lies at that place, the game goes on:
// what cannot be read loads as the defaults, and a save that fails leaves the old file whole
// and is reported once on standard error, with the reason.
class QtSettingsStore : public SettingsStore {
public:
    std::string GetSetting(const std::string& application, const std::string& section, const std::string& key,
                           const std::string& fallback) override;
    // The new file is written beside the old one and renamed over it, under the lock that
    // other instances take too, so the file is always one whole save.
    void SaveSettings(const std::string& application, const std::string& section, const SettingValues& values) override;

    // Where the settings of `application` live, as the desktop's environment says: an absolute
    // $XDG_CONFIG_HOME, else .config in the home folder ($HOME, else the password database's).
    // Empty when there is no home folder at all.
    static QString File(const std::string& application);

private:
    void reportFailedSave(const QString& file, const QString& reason);

    bool saveFailureReported_ = false;
};

}  // namespace dunivo::ui
