// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>

#include "services/services.h"

class QWidget;

namespace dunivo::ui {

// Opens the game's dialogs as modal Qt windows over their owner.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(std::function<QWidget*()> owner) : owner_(std::move(owner)) {}
    void ShowSetup(SetupDialog& dialog) override;
    // Why the settings dialog cannot change the rules now; empty while it can.
    void setRulesNote(std::function<std::string()> note) { rulesNote_ = std::move(note); }

private:
    std::function<QWidget*()> owner_;
    std::function<std::string()> rulesNote_;
};

}  // namespace dunivo::ui
